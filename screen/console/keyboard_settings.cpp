/*
 * Picks four keyboard variables out of shell-style text, line by line, without running a shell:
 * nothing is expanded and backslashes stay as they are.
 */
#include "keyboard_settings.hpp"

#include <string>
#include <string_view>

namespace screen {

namespace {

// The carriage return is here so that lines ending in CR LF give clean values.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// A shell word as such a file writes one: bare, "double quoted" or 'single quoted', up
// to a comment.
std::string shell_value(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && (s.front() == '"' || s.front() == '\'')) {
    // The search starts past the opening quote. For "us,de" in double quotes the closing one is at
    // 6, so 5 characters from 1 are taken; with no closing quote, the rest of the line is.
    const auto close = s.find(s.front(), 1);
    return std::string(s.substr(1, close == std::string_view::npos ? s.size() - 1 : close - 1));
  }
  return std::string(trimmed(s.substr(0, s.find('#'))));
}

}  // namespace

KeymapNames parse_keyboard_settings(std::string_view text) {
  KeymapNames names;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.starts_with("export ")) line = trimmed(line.substr(7));
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view variable = line.substr(0, equals);
    // The name must match exactly, so a commented-out #XKBLAYOUT finds no field. A variable
    // assigned twice keeps its last value.
    std::string* field = variable == "XKBMODEL"     ? &names.model
                         : variable == "XKBLAYOUT"  ? &names.layout
                         : variable == "XKBVARIANT" ? &names.variant
                         : variable == "XKBOPTIONS" ? &names.options
                                                    : nullptr;
    if (field != nullptr) *field = shell_value(line.substr(equals + 1));
  }
  return names;
}

}  // namespace screen
