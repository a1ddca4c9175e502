#pragma once
// The time stamp of a virtual keyboard's or pointer's event. The compositor only compares
// them, so any steadily rising count of milliseconds does, wrapping as the protocol's 32
// bits do.
#include <chrono>
#include <cstdint>

namespace e2e {

inline std::uint32_t input_time_ms() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace e2e
