// The command line as a user types it: what is printed where, and the exit status.
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An empty status means the command line gave no answer and the program should go on to start; a
// number is the status to exit with.
struct Answer {
  std::optional<int> status;
  std::string out, err;
};

// Fresh streams for each call keep one case's output from showing up in the next.
Answer answer(std::vector<std::string_view> arguments) {
  std::ostringstream out, err;
  const std::optional<int> status = colour_pattern::answer_command_line(arguments, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, NoArgumentsStartsTheProgramSilently) {
  const Answer a = answer({});
  EXPECT_EQ(a.status, std::nullopt);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
}

TEST(CommandLine, HelpNamesTheProgramItsKeysOptionsDisplaysAndExitStatus) {
  // Both spellings must give the same help, and the trace tells which one failed.
  for (const std::string_view flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const Answer a = answer({flag});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.err, "");
    EXPECT_TRUE(a.out.starts_with("Usage: colour_pattern [--help | --version]\n"));
    // Each part is searched for from the start of the text, so their order in the help is not
    // checked.
    for (const char* part : {"16-colour palette", "How Many Colors = ?", "  w, W ", "  q, Q ",
                             "-h, --help", "--version", "WAYLAND_DISPLAY", "DISPLAY",
                             "text console", "Exit status: 0", "1 when the window", "2 for"}) {
      EXPECT_NE(a.out.find(part), std::string::npos) << "missing: " << part;
    }
    // Every line fits an 80-column terminal without wrapping.
    std::istringstream lines(a.out);
    // getline drops the newline, so the size is the line's own length: 79 passes and 80 fails.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST(CommandLine, VersionPrintsOneLine) {
  const Answer a = answer({"--version"});
  EXPECT_EQ(a.status, 0);
  EXPECT_TRUE(a.out.starts_with("colour_pattern ")) << a.out;
  // The first newline must be the last character, which means one line, properly ended. On empty
  // output both sides would be npos, so the prefix check above is what rules that out.
  EXPECT_EQ(a.out.find('\n'), a.out.size() - 1) << a.out;
  EXPECT_EQ(a.err, "");
}

// Left to right: the first argument that answers or is refused decides.
TEST(CommandLine, ArgumentsAreReadLeftToRight) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<int> status;
    std::string_view out_starts;  // empty: nothing on standard output
    std::string_view err;         // the whole of standard error
  };
  // The pairs show that order decides: "-h --bogus" prints help with status 0, while "--bogus
  // --help" is refused and prints no help.
  const Case cases[] = {
      {{"--help", "--version"}, 0, "Usage:", ""},
      {{"--version", "-h"}, 0, "colour_pattern ", ""},
      {{"-h", "--bogus"}, 0, "Usage:", ""},
      {{"--bogus", "--help"},
       colour_pattern::kUsageExitStatus,
       "",
       "colour_pattern: unknown option '--bogus'; 'colour_pattern --help' lists what it takes\n"},
      {{"-x"},
       colour_pattern::kUsageExitStatus,
       "",
       "colour_pattern: unknown option '-x'; 'colour_pattern --help' lists what it takes\n"},
      {{"--HELP"},
       colour_pattern::kUsageExitStatus,
       "",
       "colour_pattern: unknown option '--HELP'; 'colour_pattern --help' lists what it takes\n"},
      {{"7"},
       colour_pattern::kUsageExitStatus,
       "",
       "colour_pattern: unexpected argument '7'; 'colour_pattern --help' lists what it takes\n"},
      {{"-"},
       colour_pattern::kUsageExitStatus,
       "",
       "colour_pattern: unexpected argument '-'; 'colour_pattern --help' lists what it takes\n"},
  };
  for (const Case& c : cases) {
    const Answer a = answer(c.arguments);
    // The trace names a case by its first argument, so every case needs at least one, and a
    // distinct one to be told apart.
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(a.status, c.status);
    // Every string starts with the empty string, so the prefix check would pass on any output;
    // silence has to be compared exactly.
    if (c.out_starts.empty()) {
      EXPECT_EQ(a.out, "");
    } else {
      EXPECT_TRUE(a.out.starts_with(c.out_starts)) << a.out;
    }
    EXPECT_EQ(a.err, c.err);
  }
}

}  // namespace
