#pragma once
// The figures' command lines: options that each take a count, "--starts 20".
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// An option's name and the count it sets; the count holds its default until parsed.
using CountOption = std::pair<std::string_view, int*>;

// Sets the counts named on the command line; false for an unknown option, a missing
// value or a count that is not a whole number of at least 1.
inline bool parse_counts(int argc, char** argv, const std::vector<CountOption>& options) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    const std::string_view name = argv[i], value = argv[i + 1];
    int* target = nullptr;
    for (const auto& [option, count] : options) {
      if (option == name) target = count;
    }
    int parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (target == nullptr || error != std::errc() || end != value.data() + value.size() ||
        parsed < 1)
      return false;
    *target = parsed;
  }
  return true;
}

// "[--starts N] [--digits N]" for a usage line.
inline std::string usage_of(const std::vector<CountOption>& options) {
  std::string text;
  for (const auto& option : options) {
    text += (text.empty() ? "[" : " [") + std::string(option.first) + " N]";
  }
  return text;
}

}  // namespace bench
