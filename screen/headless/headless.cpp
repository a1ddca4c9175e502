/*
 * Runs a program on the caller's thread against an in-memory screen. The host's hooks stop it by
 * throwing through the program's frames, and run() catches the exception and turns it into a
 * RunResult.
 */
#include "headless.hpp"

namespace screen {

namespace {
// Unwinds the program out of the runtime; only this host throws them.
struct ProcessEnded {
  int code;
};
struct RunStopped {
  bool waiting_for_key;
};
}  // namespace

class HeadlessScreen::Host final : public HostHooks {
 public:
  explicit Host(HeadlessScreen& owner) : owner_(owner) {}

  void await_key(const KeyQueue& keys) override {
    if (keys.empty() && owner_.on_wait) owner_.on_wait(owner_);
    // Checked again because on_wait may have queued a key; if not, waiting here would block the
    // only thread.
    if (keys.empty()) throw RunStopped{true};
  }
  void take_turn() override {
    ++polls;
    if (owner_.on_poll) owner_.on_poll(owner_, polls);
    // With max_polls 3, on_poll still sees poll 3 before the run stops.
    if (max_polls > 0 && polls >= max_polls) throw RunStopped{false};
  }
  void inspect_before_clear() override {
    if (owner_.on_clear) owner_.on_clear(owner_);
  }
  [[noreturn]] void end_process(int exit_code) override { throw ProcessEnded{exit_code}; }

  int polls = 0;
  int max_polls = 0;  // 0 outside run(): polling alone never stops anything

 private:
  HeadlessScreen& owner_;
};

HeadlessScreen::HeadlessScreen()
    : host_(std::make_unique<Host>(*this)), host_screen_(std::make_unique<HostedScreen>(*host_)) {}

HeadlessScreen::~HeadlessScreen() = default;

bool HeadlessScreen::type(std::string_view chars) {
  bool all = true;
  // press comes first, so characters after a rejected one are still tried.
  for (char c : chars) all = press(Key::character(c)) && all;
  return all;
}

HeadlessScreen::RunResult HeadlessScreen::run(const Program& program, int max_polls) {
  host_->polls = 0;
  host_->max_polls = max_polls;
  RunResult result;
  try {
    program(screen());
  } catch (const ProcessEnded& ended) {
    result.exit_code = ended.code;
  } catch (const RunStopped& stopped) {
    result.waiting_for_key = stopped.waiting_for_key;
  }
  result.polls = host_->polls;
  // Polls made outside run() must not throw, as nothing would catch it.
  host_->max_polls = 0;
  return result;
}

}  // namespace screen
