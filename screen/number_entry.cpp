#include "number_entry.hpp"

#include <cstdlib>
#include <string>

namespace screen {

// Placeholder rules until the number editor lands: digits only.
bool number_entry_accepts(std::string_view text, char key) {
  return key >= '0' && key <= '9' && text.size() < 7;
}

float number_entry_value(std::string_view text) {
  return text.empty() ? 0.0f : std::strtof(std::string(text).c_str(), nullptr);
}

}  // namespace screen
