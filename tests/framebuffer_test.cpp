/*
 * Checks that a new framebuffer publishes colour 0 at its top left pixel.
 */
#include <gtest/gtest.h>

#include "framebuffer.hpp"

TEST(Framebuffer, StartsBlack) {
  auto fb = std::make_unique<screen::Framebuffer>();
  EXPECT_EQ(fb->published_at(0, 0), 0);
}
