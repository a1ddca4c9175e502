#pragma once
// How a failing test names a key: a character by its code, or an extended code.
#include <ostream>

#include "core/key_queue.hpp"

namespace screen {

inline void PrintTo(const Key& key, std::ostream* out) {
  if (key.size == 1) {
    *out << "character " << int(static_cast<unsigned char>(key.bytes[0]));
  } else {
    *out << "extended " << int(static_cast<unsigned char>(key.bytes[1]));
  }
}

}  // namespace screen
