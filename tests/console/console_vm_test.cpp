// The program at a Linux text console with no display server, in a VM booted from
// Debian's kernel: on the kernel's bochs driver and on virtio-gpu, on a 1920 x 1080 mode
// (the picture in 2 x 2 blocks, centred), a 640 x 480 one (unscaled, the whole screen)
// and a 1024 x 768 one (unscaled, centred). Each boot runs several scenarios one after
// the other, as a user at the console would: the count prompt as it starts, the count's
// entry with Backspace, the patterns, the manual entry, keys typed ahead, the console
// switched away and back, the end prompt and exit code 0 or SIGTERM, and the console's
// text mode back afterwards. A still picture's CPU, read inside the VM, is a figure. The
// window tests' shared scenarios run at the console as well, as a kind of session of
// their fixture (console_session_test.cpp).
#include "console_vm.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "expected_screen.hpp"
#include "wait.hpp"

namespace console_vm {
namespace {

constexpr VmDisplay kBochsFullHd{"VGA", 1920, 1080, 2, 320, 60};
constexpr VmDisplay kBochsVga{"VGA", 640, 480, 1, 0, 0};
constexpr VmDisplay kBochsXga{"VGA", 1024, 768, 1, 192, 144};
constexpr VmDisplay kVirtioFullHd{"virtio-gpu-pci", 1920, 1080, 2, 320, 60};
constexpr VmDisplay kVirtioVga{"virtio-gpu-pci", 640, 480, 1, 0, 0};

// The share of one core the program may take at a still picture (as the window tests).
constexpr double kStillCpuBoundPercent = 5.0;

// The console shows text again once the program has ended: the VM's init writes a line
// on it, which a console left in graphics mode would never draw. Away from the top left,
// where the console's own cursor may blink.
testing::AssertionResult console_text_is_back(ConsoleVm& vm) {
  if (testing::AssertionResult written = vm.wait_for_report("text written"); !written)
    return written;
  return e2e::wait_until(
      "the console's text to show",
      [&] {
        const std::optional<Screen> shown = vm.capture();
        if (!shown) return false;
        for (int y = 64; y < shown->height; ++y) {
          for (int x = 64; x < shown->width; ++x) {
            if (shown->at(x, y) != 0) return true;
          }
        }
        return false;
      },
      kStepGuard, 100ms);
}

// The count prompt as it starts, then "7" and Enter: the pattern for 7.
testing::AssertionResult reach_pattern_7(ConsoleVm& vm) {
  if (testing::AssertionResult prompt = vm.wait_until_shown(expected::count_prompt()); !prompt)
    return prompt;
  vm.type("7");
  vm.key("ret");
  return vm.wait_until_shown(expected::auto_frame(7.0f));
}

// The console switched to `number` from elsewhere.
testing::AssertionResult switch_to_console(ConsoleVm& vm, int number) {
  vm.command("chvt " + std::to_string(number));
  return vm.wait_for_report("switched");
}

// Console `away` switched to from elsewhere, then `back`, the program's: `picture` goes,
// and shows again on return.
testing::AssertionResult away_and_back(ConsoleVm& vm, const expected::Picture& picture, int away,
                                       int back) {
  if (testing::AssertionResult switched = switch_to_console(vm, away); !switched) return switched;
  if (testing::AssertionResult gone = vm.wait_until_not_shown(picture); !gone) return gone;
  if (testing::AssertionResult switched = switch_to_console(vm, back); !switched) return switched;
  return vm.wait_until_shown(picture);
}

// "q", then a key: exit code 0, and the console back in text mode.
void end_through_the_end_prompt(ConsoleVm& vm, const expected::Picture& shown) {
  vm.type("q");
  ASSERT_TRUE(vm.wait_until_shown(expected::end_prompt(shown)));
  vm.type("x");
  EXPECT_TRUE(vm.wait_for_exit_code(0));
  EXPECT_TRUE(console_text_is_back(vm));
}

// Ended from within the VM by `command` ("term", "kill"): the exit status `code`, and
// the console back in text mode.
void end_from_elsewhere(ConsoleVm& vm, const char* command, int code) {
  ASSERT_TRUE(reach_pattern_7(vm));
  vm.command(command);
  EXPECT_TRUE(vm.wait_for_exit_code(code));
  EXPECT_TRUE(console_text_is_back(vm));
}

// What one boot goes through.
struct BootCase {
  const char* name;
  VmDisplay display;
  const char* keymap;  // the console's layout; none: xkbcommon's default, US
  void (*run)(ConsoleVm& vm);
  // Started by an ordinary user at the console (its display and keyboards open to the
  // groups video and input), else by root with the console not its controlling terminal.
  bool as_user = true;
  int console = 1;  // the console it starts on; 1 is the one shown
};

void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

// The count's entry emptied with Backspace, the pattern for 7 and its CPU while still,
// the end prompt. The count's echo and the manual entry's typed colours on this display
// are the console session's scenarios (console_session_test.cpp).
void still_pattern_and_its_cpu(ConsoleVm& vm) {
  ASSERT_TRUE(vm.wait_until_shown(expected::count_prompt()));
  vm.type("1");
  vm.key("backspace");
  vm.type("7");
  vm.key("ret");
  const expected::Picture pattern = expected::auto_frame(7.0f);
  ASSERT_TRUE(vm.wait_until_shown(pattern));

  const std::optional<double> cpu = vm.cpu_percent(3s);
  ASSERT_TRUE(cpu) << vm.serial_text();
  testing::Test::RecordProperty("cpu_percent", std::to_string(*cpu));
  std::printf("CPU of the program at the still pattern, inside the VM: %.2f %% of one core\n",
              *cpu);
  EXPECT_LT(*cpu, kStillCpuBoundPercent);
  end_through_the_end_prompt(vm, pattern);
}

// The German layout from the console's settings; its keypad decimal key (a comma there,
// with Num Lock on) types the decimal point; the pattern for 640.
void keypad_decimal_and_pattern_640(ConsoleVm& vm) {
  ASSERT_TRUE(vm.wait_until_shown(expected::count_prompt()));
  // The key right of the US full stop types "-" on the German layout ("/" on the US one,
  // which no number takes): the console's layout is the one read.
  vm.key("slash");
  ASSERT_TRUE(vm.wait_until_shown(expected::count_prompt("-")));
  vm.key("backspace");
  vm.type("1");
  vm.key("num_lock");
  vm.key("kp_decimal");
  vm.type("5");
  ASSERT_TRUE(vm.wait_until_shown(expected::count_prompt("1.5")));
  for (int i = 0; i < 3; ++i) vm.key("backspace");
  vm.type("640");
  vm.key("ret");
  const expected::Picture pattern = expected::auto_frame(640.0f);
  ASSERT_TRUE(vm.wait_until_shown(pattern));
  end_through_the_end_prompt(vm, pattern);
}

// Keys typed ahead, faster than the program takes them: the count, Enter, and "w" with
// the manual entry's count and colours, all queued before the pattern shows.
void keys_typed_ahead(ConsoleVm& vm) {
  ASSERT_TRUE(vm.wait_until_shown(expected::count_prompt()));
  vm.keys_at_once({"7", "ret", "w", "2", "ret", "1", "ret", "9", "ret"});
  const std::vector<screen::PaletteIndex> typed = {1, 9};
  const expected::Picture frame = expected::frame(typed, 2.0f);
  ASSERT_TRUE(vm.wait_until_shown(frame));
  end_through_the_end_prompt(vm, frame);
}

// The console switched away and back, from elsewhere and with Ctrl+Alt+F2: the picture
// shows again on return, and the keys go on reaching the program.
void console_switched_away_and_back(ConsoleVm& vm) {
  const expected::Picture pattern = expected::auto_frame(7.0f);
  ASSERT_TRUE(reach_pattern_7(vm));
  ASSERT_TRUE(away_and_back(vm, pattern, 2, 1));

  vm.key("ctrl-alt-f2");
  ASSERT_TRUE(vm.wait_until_not_shown(pattern));
  ASSERT_TRUE(switch_to_console(vm, 1));
  ASSERT_TRUE(vm.wait_until_shown(pattern));
  end_through_the_end_prompt(vm, pattern);
}

// SIGTERM from elsewhere ends it by that signal, the console back in text mode.
void sigterm_gives_the_console_back(ConsoleVm& vm) {
  end_from_elsewhere(vm, "term", 128 + SIGTERM);
}

// SIGKILL, which no program can answer: the console is given back all the same, by the
// process the program left waiting for its end.
void sigkill_gives_the_console_back(ConsoleVm& vm) {
  end_from_elsewhere(vm, "kill", 128 + SIGKILL);
}

// The display goes under the still pattern (its driver let go of it, as when it is
// unplugged; qemu unplugs no display device): the program says so in one line and ends
// with 1.
void the_screen_lost_ends_it_with_one_line(ConsoleVm& vm) {
  ASSERT_TRUE(reach_pattern_7(vm));
  vm.command("unbind");
  EXPECT_TRUE(vm.wait_for_exit_code(1));
  EXPECT_NE(vm.serial_text().find("\ncolour_pattern: the screen was lost\r\n"), std::string::npos)
      << vm.serial_text();
}

// Started on console 2 while console 1 is shown (as openvt does without switching): it
// draws nothing and takes no keys until the user switches to it, then shows its prompt
// there and runs as ever; switched away, console 1 is back.
void started_on_a_console_not_shown(ConsoleVm& vm) {
  // Watched for two seconds: every look reads the screen, and none shows the prompt.
  bool unreadable = false;
  const testing::AssertionResult prompt_shown = e2e::wait_until(
      "the prompt to show on a console that is not the program's",
      [&] {
        const std::optional<Screen> shown = vm.capture();
        unreadable = unreadable || !shown;
        return shown && screen_difference(expected::count_prompt(), *shown, vm.display()).empty();
      },
      2s, 100ms);
  ASSERT_FALSE(unreadable) << "the screen could not be read";
  ASSERT_FALSE(prompt_shown) << "the prompt shows on a console that is not the program's";
  vm.type("7");  // to console 1, not to the program
  vm.key("ret");
  std::string typed_on_tty1;
  ASSERT_TRUE(vm.wait_for_report("tty1", &typed_on_tty1));
  ASSERT_EQ(typed_on_tty1, "7");
  ASSERT_TRUE(switch_to_console(vm, 2));
  const expected::Picture pattern = expected::auto_frame(7.0f);
  ASSERT_TRUE(reach_pattern_7(vm));
  ASSERT_TRUE(away_and_back(vm, pattern, 1, 2));
  end_through_the_end_prompt(vm, pattern);
}

const BootCase kBoots[] = {
    {"Bochs_1920x1080_StillPatternAndItsCpu", kBochsFullHd, nullptr, still_pattern_and_its_cpu},
    {"Virtio_640x480_German_KeypadDecimalAndPattern640", kVirtioVga, "de",
     keypad_decimal_and_pattern_640},
    {"Bochs_640x480_KeysTypedAhead", kBochsVga, nullptr, keys_typed_ahead},
    {"Virtio_1920x1080_ConsoleSwitchedAwayAndBack", kVirtioFullHd, nullptr,
     console_switched_away_and_back},
    {"Bochs_1024x768_German_SigtermGivesTheConsoleBack", kBochsXga, "de",
     sigterm_gives_the_console_back, false},
    {"Virtio_640x480_TheScreenLostEndsItWithOneLine", kVirtioVga, nullptr,
     the_screen_lost_ends_it_with_one_line},
    {"Bochs_1920x1080_StartedOnAConsoleNotShown", kBochsFullHd, nullptr,
     started_on_a_console_not_shown, true, 2},
    {"Virtio_1024x768_SigkillGivesTheConsoleBack",
     {"virtio-gpu-pci", 1024, 768, 1, 192, 144},
     nullptr,
     sigkill_gives_the_console_back},
};

class ConsoleBoot : public testing::TestWithParam<BootCase> {};

TEST_P(ConsoleBoot, RunsAtTheTextConsole) {
  VmDisplay display = GetParam().display;
  // The bochs display is a PC's: ARM's virt board runs those scenarios on virtio-gpu.
  if (CONSOLE_VM_ARM != 0) display.device = "virtio-gpu-pci";
  ConsoleVm vm(display, GetParam().keymap, GetParam().as_user, GetParam().console);
  // Once the prompt shows, the program runs as whom it was started as.
  if (GetParam().console == 1) {
    ASSERT_TRUE(vm.wait_until_shown(expected::count_prompt()));
    vm.command("uid");
    std::string uid;
    EXPECT_TRUE(vm.wait_for_report("uid", &uid));
    EXPECT_EQ(uid, GetParam().as_user ? "1000" : "0");
  }
  GetParam().run(vm);
}

INSTANTIATE_TEST_SUITE_P(Boots, ConsoleBoot, testing::ValuesIn(kBoots),
                         [](const testing::TestParamInfo<BootCase>& boot) {
                           return std::string(boot.param.name);
                         });

}  // namespace
}  // namespace console_vm
