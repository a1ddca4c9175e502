// The program under rough handling in the real window: storms of random keys in every
// state that takes keys, the close button from the window's first moment on, and the
// display going away while the program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"
#include "typed_ahead.hpp"

namespace e2e {
namespace {

// ---- Key storms ------------------------------------------------------------------

// Which keys a storm may hold. At a number prompt Enter (and Ctrl+M, which types it)
// would end the entry at a random point; in the cycle q and Q end the program and w and
// W start a manual entry. Ctrl+Alt combinations are left out: a desktop takes those.
enum class StormFor { number_prompt, cycle };

constexpr std::size_t kStormKeys = 300;

// Keysym names, as xdotool takes them.
std::vector<std::string> storm_pool(StormFor where) {
  std::vector<std::string> pool;
  for (char c = '0'; c <= '9'; ++c) pool.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) {
    if (where == StormFor::cycle && (c == 'q' || c == 'w')) continue;
    pool.emplace_back(1, c);
    pool.emplace_back(1, static_cast<char>(c - 'a' + 'A'));
  }
  for (const char* punctuation :
       {"space",     "exclam",       "quotedbl",    "numbersign", "dollar",   "percent",
        "ampersand", "apostrophe",   "parenleft",   "parenright", "asterisk", "plus",
        "comma",     "minus",        "period",      "slash",      "colon",    "semicolon",
        "less",      "equal",        "greater",     "question",   "at",       "bracketleft",
        "backslash", "bracketright", "asciicircum", "underscore", "grave",    "braceleft",
        "bar",       "braceright",   "asciitilde"}) {
    pool.emplace_back(punctuation);
  }
  for (const char* named : {"Up", "Down", "Left", "Right", "Home", "End", "Prior", "Next", "Insert",
                            "Delete", "BackSpace", "Tab", "Escape"}) {
    pool.emplace_back(named);
  }
  for (const char* function :
       {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}) {
    pool.emplace_back(function);
  }
  if (where == StormFor::cycle) pool.emplace_back("Return");
  // Ctrl and Alt with letters and digits. In the cycle, Ctrl+Q, Alt+Q, Ctrl+W and Alt+W
  // stay in: they type no "q" or "w", so they must neither end the cycle nor start an entry.
  for (char c = 'a'; c <= 'z'; ++c) {
    if (where == StormFor::number_prompt && c == 'm') continue;
    pool.push_back(std::string("ctrl+") + c);
    pool.push_back(std::string("alt+") + c);
  }
  for (char c = '0'; c <= '9'; ++c) pool.push_back(std::string("alt+") + c);
  return pool;
}

// Every key of the pool once, the rest drawn at random, all in a random order.
std::vector<std::string> key_storm(StormFor where, unsigned seed) {
  const std::vector<std::string> pool = storm_pool(where);
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::vector<std::string> storm = pool;
  while (storm.size() < kStormKeys) storm.push_back(pool[pick(random)]);
  std::shuffle(storm.begin(), storm.end(), random);
  return storm;
}

bool is_combination(const std::string& keysym) { return keysym.find('+') != std::string::npos; }

// Types a storm: the keys between two Ctrl or Alt combinations in one run of xdotool,
// as fast as it goes, each combination in a run of its own. The window's toolkit takes a
// key release followed within 2 ms by a press of the same key for autorepeat and drops
// the release; no hand is that fast, but xdotool is, and a dropped Ctrl or Alt release
// would leave the modifier held for the keys after it (ModifierRelease below shows what
// that does). A run of xdotool takes longer than 2 ms to start.
void type_storm(WindowDriver& session, const std::vector<std::string>& storm) {
  constexpr int kCombinationDelayMs = 3;
  std::vector<std::string> burst;
  for (const std::string& keysym : storm) {
    if (!is_combination(keysym)) {
      burst.push_back(keysym);
      continue;
    }
    if (!burst.empty()) session.keys(burst);
    burst.clear();
    session.keys({keysym}, kCombinationDelayMs);
  }
  if (!burst.empty()) session.keys(burst);
}

// Presses `keysym` until the window shows `expected`. Just after a storm the key queue
// may still be full for a few frames, and a key typed into a full queue is lost by
// design; a key lost every time is a fault.
testing::AssertionResult press_until_shown(WindowDriver& session, const char* keysym,
                                           const expected::Picture& expected) {
  constexpr int kAttempts = 3;
  testing::AssertionResult shown = testing::AssertionFailure();
  for (int attempt = 0; attempt < kAttempts && !shown; ++attempt) {
    session.key(keysym);
    shown = session.wait_until_window_matches(expected, 2s);
  }
  return shown;
}

// After a manual entry of count 2 reached through "w" or "W": colours 4 and 12 typed.
constexpr std::array<screen::PaletteIndex, 2> kTypedColours = {4, 12};  // red, light red

testing::AssertionResult type_two_colours(WindowDriver& session) {
  if (auto shown = answer(session, "4", expected::first_value_prompt("2", "4")); !shown)
    return shown;
  session.type("12");
  session.key("Return");
  return session.wait_until_window_matches(expected::frame(kTypedColours, 2.0f));
}

struct StormCase {
  const char* name;
  unsigned seed;
  StormFor keys;
  testing::AssertionResult (*reach)(WindowDriver& session);
  // A known key sequence after the storm, ending in the cycle; `shown` gets its picture.
  testing::AssertionResult (*recover)(WindowDriver& session, expected::Picture& shown);
};

void PrintTo(const StormCase& c, std::ostream* os) { *os << c.name << ", seed " << c.seed; }

constexpr StormCase kStormCases[] = {
    {"CountPrompt", 1001, StormFor::number_prompt, wait_for_count_prompt,
     [](WindowDriver& s, expected::Picture& shown) {
       if (auto cleared = clear_entry(s, expected::count_prompt()); !cleared) return cleared;
       if (auto typed = answer(s, "7", expected::count_prompt("7")); !typed) return typed;
       shown = expected::auto_frame(7.0f);
       return s.wait_until_window_matches(shown);
     }},
    // Drawing without pause, one key taken per frame: the storm only costs frames.
    {"Cycle", 2002, StormFor::cycle, reach_cycle,
     [](WindowDriver& s, expected::Picture& shown) {
       shown = expected::auto_frame(7.0f);
       return s.wait_until_window_matches(shown);
     }},
    // The same storm, then "W": after it the cycle still starts a manual entry.
    {"CycleThenW", 2002, StormFor::cycle, reach_cycle,
     [](WindowDriver& s, expected::Picture& shown) {
       if (auto entry = press_until_shown(s, "W", expected::count_prompt()); !entry) return entry;
       if (auto typed = answer(s, "2", expected::count_prompt("2")); !typed) return typed;
       shown = expected::frame(kTypedColours, 2.0f);
       return type_two_colours(s);
     }},
    {"ValuePrompt", 3003, StormFor::number_prompt, reach_value_prompt,
     [](WindowDriver& s, expected::Picture& shown) {
       if (auto cleared = clear_entry(s, expected::first_value_prompt("2")); !cleared)
         return cleared;
       shown = expected::frame(kTypedColours, 2.0f);
       return type_two_colours(s);
     }},
};

class KeyStorm : public SessionTest<StormCase> {};

TEST_P(KeyStorm, LeavesTheProgramAliveAndResponsive) {
  const StormCase& c = param();
  ASSERT_TRUE(c.reach(session()));

  type_storm(session(), key_storm(c.keys, c.seed));
  ASSERT_TRUE(session().program_running()) << session().program().stderr_text();

  expected::Picture shown;
  ASSERT_TRUE(c.recover(session(), shown));
  ASSERT_TRUE(press_until_shown(session(), "q", expected::end_prompt(shown)));
  session().key("space");
  EXPECT_TRUE(session().wait_for_exit_code(0));
}

INSTANTIATE_TEST_SUITE_P(InState, KeyStorm, only_on(x11_kind(), kStormCases),
                         session_name<StormCase>);

// Ctrl and Alt must go with the key event they modify. Typed in one batch, as a program
// held up for a moment receives them, the toolkit drops the modifier's release when the
// next press of the same modifier follows within 2 ms (it takes the pair for
// autorepeat) and reports the modifier still held for the plain keys in between.
struct ModifierCase {
  const char* name;
  testing::AssertionResult (*reach)(WindowDriver& session);
  std::vector<std::string> keys;  // typed in one batch
  expected::Picture (*then_shows)();
};

void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.name; }

class ModifierRelease : public SessionTest<ModifierCase> {};

TEST_P(ModifierRelease, LeavesThePlainKeysBetweenCombinationsPlain) {
  // SDL's X11 autorepeat test drops a modifier's release whenever a press of it is
  // already queued within 2 ms; were Ctrl and Alt taken from SDL's record, "m" at a
  // prompt would become Ctrl+M, Enter, and "q" in the cycle Alt+Q.
  const ModifierCase& c = param();
  ASSERT_TRUE(c.reach(session()));
  ASSERT_TRUE(session().program().suspend());
  session().keys(c.keys);
  session().program().resume();
  EXPECT_TRUE(session().wait_until_window_matches(c.then_shows()));
}

const ModifierCase kModifierCases[] = {
    // Ctrl+A and Ctrl+B are dropped by the entry, so is the letter m: "12" remains.
    ModifierCase{"CtrlAtTheCountPrompt",
                 wait_for_count_prompt,
                 {"1", "ctrl+a", "m", "ctrl+b", "2"},
                 [] { return expected::count_prompt("12"); }},
    // Alt+A and Alt+B only cost frames; q ends the cycle.
    ModifierCase{"AltInTheCycle", reach_cycle, {"alt+a", "q", "alt+b"}, [] {
                   return expected::end_prompt(expected::auto_frame(7.0f));
                 }}};

INSTANTIATE_TEST_SUITE_P(Batched, ModifierRelease, only_on(x11_kind(), kModifierCases),
                         session_name<ModifierCase>);

// ---- The close button from the first moment -----------------------------------------

// Closed as soon as the window takes the close button (before it is shown, while the
// program thread starts and prints the first prompt), and as soon as it is shown.
TEST(CloseButtonAtStartUp, ExitsWithCode0EveryTime) {
  constexpr int kRepeats = 10;
  for (int i = 0; i < kRepeats; ++i) {
    const bool earliest = i % 2 == 0;
    SCOPED_TRACE(std::string(earliest ? "as soon as it can be closed" : "as soon as it is shown") +
                 ", run " + std::to_string(i + 1));
    const auto session = start_session<ProgramSession>(x11_kind());
    ASSERT_TRUE(earliest ? session->wait_for_closable_window() : session->wait_for_window());
    EXPECT_TRUE(close_and_expect_exit_0(*session, "close_to_exit_ms_" + std::to_string(i + 1)));
  }
}

// ---- The display goes away ---------------------------------------------------------

constexpr std::string_view kDisplayLost =
    "colour_pattern: the connection to the display was lost\n";
constexpr std::string_view kNotOpened = "colour_pattern: the window could not be opened: ";

// The display goes away at moments through start-up, from before the program has
// connected to after its window is up: whenever it goes, the program ends with code 1
// and one line of its own on stderr, that the window could not be opened or that the
// display was lost.
TEST(LostDisplayAtStartUp, EndsWithCode1AndOneLineOfItsOwn) {
  // A display lost during SDL_Init (about 10 to 20 ms after start here) must reach the
  // program's own handler, not Xlib's default one with its two-line notice.
  constexpr int kLatestMs = 60, kStepMs = 3;
  for (int delay = 0; delay <= kLatestMs; delay += kStepMs) {
    SCOPED_TRACE("display killed " + std::to_string(delay) + " ms after start");
    const auto session = start_session(x11_kind());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    session->lose_display();
    const std::optional<int> code = session->program().wait_for_exit(5s);
    ASSERT_TRUE(code) << "the program is still running without its display";
    EXPECT_EQ(*code, 1);
    const std::string err = session->program().stderr_text();
    EXPECT_TRUE(err == kDisplayLost ||
                (err.starts_with(kNotOpened) && std::count(err.begin(), err.end(), '\n') == 1))
        << err;
  }
}

}  // namespace
}  // namespace e2e
