#include "program_state.hpp"

#include "screen.hpp"

namespace colour_pattern {

float& entry(ColourTable& table, float index) {
  return table[static_cast<std::size_t>(screen::round_half_even(index))];
}

float entry(const ColourTable& table, float index) {
  return table[static_cast<std::size_t>(screen::round_half_even(index))];
}

}  // namespace colour_pattern
