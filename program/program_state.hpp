#pragma once
// The colour-pattern program's state. One ProgramState exists for the life of the
// process; run_program owns it and hands it to the parts that read or write it.
#include <array>
#include <string>

namespace colour_pattern {

inline constexpr int kTableEntries = 641;  // indices 0..640; entry 0 is never written
inline constexpr float kMaxColours = 640.0f;
inline constexpr float kMinColours = 1.0f;
inline constexpr float kAutoColours = 15.0f;  // the automatic fill cycles through 1..15

using ColourTable = std::array<float, kTableEntries>;

struct ProgramState {
  ColourTable colour_table{};  // palette index of colour i, stored unrounded
  float colour_count = 0.0f;   // in [1, 640] after every prompt, possibly fractional
  float auto_colour = 0.0f;    // next index of the automatic fill
  std::string key;             // the key taken by the last poll
};

// Table entry at a single-precision index, rounded to nearest, halves to even.
float& entry(ColourTable& table, float index);
float entry(const ColourTable& table, float index);

// Entries 1..count get palette indices 1..15 in rotation.
void fill_auto_colours(ProgramState& state);

}  // namespace colour_pattern
