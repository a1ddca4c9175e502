// The window tests' shared scenarios (window_scenarios.cpp) on the program at the VM's
// text console, on the kernel's bochs driver at 1920 x 1080: the picture in 2 x 2 blocks,
// centred. Every session of a keyboard is a run of the program in one boot.
#include "console_session.hpp"

namespace e2e {

const std::vector<SessionKind>& session_kinds() {
  // The bochs display is a PC's: ARM's virt board has virtio-gpu.
  static const std::vector<SessionKind> kinds = {console_vm::console_kind(
      {CONSOLE_VM_ARM != 0 ? "virtio-gpu-pci" : "VGA", 1920, 1080, 2, 320, 60})};
  return kinds;
}

}  // namespace e2e
