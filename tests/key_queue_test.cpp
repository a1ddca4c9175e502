// The key queue between the window thread and the program thread.
#include "core/key_queue.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "headless/headless.hpp"

namespace {

using screen::Key;
using screen::KeyQueue;

TEST(KeyQueue, HoldsFifteenKeysInOrderAndLosesTheRest) {
  KeyQueue q;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(q.push(Key::character(static_cast<char>('a' + i))));
  // The sixteenth key is refused and the older ones stay, so the pops below must still give a to
  // o.
  EXPECT_FALSE(q.push(Key::character('z')));
  EXPECT_EQ(q.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(q.pop(), Key::character(static_cast<char>('a' + i)));
  EXPECT_FALSE(q.pop().has_value());
  EXPECT_TRUE(q.push(Key::character('z')));  // room again, across the ring's wrap
  EXPECT_EQ(q.pop(), Key::character('z'));
}

TEST(KeyQueue, DiscardDropsEverythingQueued) {
  KeyQueue q;
  q.push(Key::character('a'));
  q.push(Key::extended(72));
  q.discard();
  EXPECT_TRUE(q.empty());
  // A key pushed after the discard must come out first, so neither older key may resurface.
  q.push(Key::character('b'));
  EXPECT_EQ(q.pop(), Key::character('b'));
}

TEST(KeyQueue, AWaitingConsumerWakesForAKeyFromAnotherThread) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "the web build has no threads; the native builds run this";
#endif
  KeyQueue q;
  std::thread producer([&q] {
    // The 200 keys far exceed the 15 the queue holds, so a refused push is retried until the
    // consumer makes room; a skipped key would break the order checked below.
    for (int i = 0; i < 200; ++i) {
      while (!q.push(Key::character(static_cast<char>('0' + i % 10)))) std::this_thread::yield();
    }
  });
  for (int i = 0; i < 200; ++i) {
    // This thread is the only consumer, so the key that ends the wait is still there for pop.
    q.wait_for_key();
    ASSERT_EQ(q.pop(), Key::character(static_cast<char>('0' + i % 10)));
  }
  producer.join();
}

TEST(PollKey, ReturnsOneKeyAtATimeAsTextAndNeverWaits) {
  screen::HeadlessScreen headless;
  screen::Screen& s = headless.screen();
  EXPECT_EQ(s.poll_key(), "");
  headless.type("wW");
  headless.press(Key::extended(screen::key_code::kUp));
  headless.press(Key::character(screen::kEnter));
  EXPECT_EQ(s.poll_key(), "w");
  EXPECT_EQ(s.poll_key(), "W");
  // An extended key's text is a NUL and then its code, here 72, the letter H. The explicit length
  // 2 is needed because a plain C string would end at the NUL and compare as empty.
  EXPECT_EQ(s.poll_key(), std::string("\0H", 2));
  EXPECT_EQ(s.poll_key(), "\r");
  EXPECT_EQ(s.poll_key(), "");
}

}  // namespace
