#pragma once
// The rules of number entry, free of any screen: which keystroke may extend the
// text typed so far, and what number a finished text stands for.
#include <string_view>

namespace screen {

// True when `text` followed by `key` still reads as a number a single can hold
// (or a prefix of one). `text` must itself have been built by accepted keys.
bool number_entry_accepts(std::string_view text, char key);

// The single a text built by accepted keys stands for; 0.0 for an empty text.
float number_entry_value(std::string_view text);

}  // namespace screen
