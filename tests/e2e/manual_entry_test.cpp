// The manual colour entry in the real window: its prompts, then the typed colours.
#include <gtest/gtest.h>

#include "expected_screen.hpp"
#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {
namespace {

class ManualEntry : public WindowTest<> {};

TEST_F(ManualEntry, TypedColoursReplaceTheAutomaticOnes) {
  check_typed_colours_replace_the_automatic_ones(session_);
}

}  // namespace
}  // namespace e2e
