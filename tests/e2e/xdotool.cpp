/*
 * Runs the xdotool program once per call, on the display given at construction. Typing and key
 * calls build an argument list and go through run, which throws on failure; try_run only reports
 * it.
 */
#include "xdotool.hpp"

#include <stdexcept>

#include "child_process.hpp"
#include "e2e_config.hpp"

namespace e2e {

namespace {
int run_xdotool(const std::string& display, const std::vector<std::string>& arguments,
                std::string* output) {
  SpawnOptions options;
  options.argv = {kXdotoolPath};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.display = display;
  return run_tool(options, kToolGuard, output);
}
}  // namespace

bool Xdotool::try_run(const std::vector<std::string>& arguments) const {
  return run_xdotool(display_, arguments, nullptr) == 0;
}

void Xdotool::run(const std::vector<std::string>& arguments) const {
  std::string output;
  // The message names the subcommand through front(), so `arguments` must not be empty.
  if (run_xdotool(display_, arguments, &output) != 0) {
    throw std::runtime_error("xdotool " + arguments.front() + " failed:\n" + output);
  }
}

void Xdotool::type(std::string_view text, int delay_ms) const {
  // The "--" ends option parsing, so text such as "-5" is typed rather than read as an option.
  run({"type", "--delay", std::to_string(delay_ms), "--", std::string(text)});
}

void Xdotool::key(std::string_view keysym) const { run({"key", "--", std::string(keysym)}); }

void Xdotool::keys(const std::vector<std::string>& keysyms, int delay_ms) const {
  std::vector<std::string> arguments = {"key", "--delay", std::to_string(delay_ms), "--"};
  arguments.insert(arguments.end(), keysyms.begin(), keysyms.end());
  run(arguments);
}

}  // namespace e2e
