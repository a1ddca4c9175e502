#pragma once
// The queue of typed keys between the window thread (the only producer) and the
// program thread (the only consumer). Lock-free: a ring of 15 slots indexed by two
// ever-growing counters; the consumer can sleep until the write counter moves (how it
// sleeps is key_wait.hpp's choice for the standard library at hand).
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "key_wait.hpp"

namespace screen {

// One key press as the program sees it: a character, or a zero byte followed by
// the PC keyboard's extended code for keys without a character.
struct Key {
  std::array<char, 2> bytes{};
  std::uint8_t size = 0;

  static constexpr Key character(char c) { return Key{{c, 0}, 1}; }
  static constexpr Key extended(std::uint8_t code) {
    return Key{{'\0', static_cast<char>(code)}, 2};
  }
  std::string text() const { return std::string(bytes.data(), size); }
  friend bool operator==(const Key&, const Key&) = default;
};

// Extended codes of the PC keyboard for keys without a character.
namespace key_code {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
                              kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83,
                              kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
// What Alt combinations report, by letter and by digit: the keys' PC scan codes.
inline constexpr std::array<std::uint8_t, 26> kAltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,   // a .. m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};  // n .. z
inline constexpr std::array<std::uint8_t, 10> kAltDigits = {129, 120, 121, 122, 123,
                                                            124, 125, 126, 127, 128};  // 0 .. 9
}  // namespace key_code

inline constexpr char kEnter = 13;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEscape = 27;

template <typename Wake>
class BasicKeyQueue {
 public:
  static constexpr std::uint32_t kCapacity = 15;

  // Producer: false when the queue is full and the key is lost.
  bool push(Key key) {
    const std::uint32_t written = written_.load(std::memory_order_relaxed);
    if (written - read_.load(std::memory_order_acquire) >= kCapacity) return false;
    slots_[written % kCapacity] = key;
    written_.store(written + 1, std::memory_order_release);
    wake_.notify(written_);
    return true;
  }

  // Consumer: the oldest key, if any, without waiting.
  std::optional<Key> pop() {
    const std::uint32_t read = read_.load(std::memory_order_relaxed);
    if (written_.load(std::memory_order_acquire) == read) return std::nullopt;
    const Key key = slots_[read % kCapacity];
    read_.store(read + 1, std::memory_order_release);
    return key;
  }

  // Consumer: drops every queued key.
  void discard() {
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
  }

  bool empty() const {
    return written_.load(std::memory_order_acquire) == read_.load(std::memory_order_relaxed);
  }
  std::uint32_t size() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

  // Consumer: sleeps until a key is queued (returns at once if one is).
  void wait_for_key() const {
    for (;;) {
      const std::uint32_t written = written_.load(std::memory_order_acquire);
      if (written != read_.load(std::memory_order_relaxed)) return;
      wake_.wait(written_, written);
    }
  }

 private:
  std::array<Key, kCapacity> slots_{};
  std::atomic<std::uint32_t> written_{0};
  std::atomic<std::uint32_t> read_{0};
  Wake wake_;
};

using KeyQueue = BasicKeyQueue<KeyWake>;

}  // namespace screen
