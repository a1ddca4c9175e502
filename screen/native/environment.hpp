#pragma once
// The environment as the desktop hosts read it.
#include <cstdlib>

namespace screen {

// Whether `variable` is set and not empty: an empty one names nothing.
inline bool environment_has(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace screen
