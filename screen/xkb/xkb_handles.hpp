/*
 * One overloaded deleter serves all three unique_ptr aliases, so each handle gives up exactly one
 * xkbcommon reference when it is reset or destroyed, and an empty one makes no call.
 */
#pragma once
// Owning handles of xkbcommon's reference-counted keymap objects.
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace screen::xkb {

struct Unref {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

using Context = std::unique_ptr<xkb_context, Unref>;
using Keymap = std::unique_ptr<xkb_keymap, Unref>;
using State = std::unique_ptr<xkb_state, Unref>;

}  // namespace screen::xkb
