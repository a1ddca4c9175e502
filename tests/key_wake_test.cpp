// The program thread's sleep until a key is queued, hammered: two queues in opposite
// directions, each side sleeping in wait_for_key until the other has pushed, so every
// round trip puts a sleeper to bed just as its key arrives. A wake-up that can be lost
// leaves both threads asleep for good: the test then hangs, and CTest's timeout fails it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/key_queue.hpp"
#include "host.hpp"

namespace {

using screen::AtomicKeyWake;
using screen::BasicKeyQueue;
using screen::Key;
using screen::LockedKeyWake;

// Enough round trips that a lost wake-up shows: the atomic wait of MinGW's libstdc++
// hung within 100,000 in every run.
constexpr int kRoundTrips = 200'000;

Key key_for(int i) { return Key::character(static_cast<char>('a' + i % 26)); }

template <typename Wake>
class KeyWake : public testing::Test {};

// The atomic wake-up is tested only where it is the one in use: elsewhere it is known
// to lose wake-ups and would hang by design.
using Wakes =
    std::conditional_t<std::is_same_v<screen::KeyWake, AtomicKeyWake>,
                       testing::Types<AtomicKeyWake, LockedKeyWake>, testing::Types<LockedKeyWake>>;
TYPED_TEST_SUITE(KeyWake, Wakes);

TYPED_TEST(KeyWake, PingPongNeverSleepsThroughAQueuedKey) {
  BasicKeyQueue<TypeParam> there, back;
  std::thread echo([&] {
    for (int i = 0; i < kRoundTrips; ++i) {
      there.wait_for_key();
      const auto key = there.pop();
      if (!key || !back.push(*key)) return;  // the main thread fails on the missing key
    }
  });
  int round_trips = 0;
  for (; round_trips < kRoundTrips; ++round_trips) {
    if (!there.push(key_for(round_trips))) break;
    back.wait_for_key();
    if (back.pop() != key_for(round_trips)) break;
  }
  echo.join();
  EXPECT_EQ(round_trips, kRoundTrips) << "a key went missing or came back wrong";
  EXPECT_TRUE(there.empty());
  EXPECT_TRUE(back.empty());
}

// A burst that fills the ring while the consumer sleeps and drains: every key arrives
// once, in order, and the producer only ever loses keys to a full queue.
TYPED_TEST(KeyWake, BurstsThroughAFullRingArriveInOrder) {
  constexpr int kKeys = 100'000;
  BasicKeyQueue<TypeParam> queue;
  std::thread producer([&] {
    for (int i = 0; i < kKeys; ++i) {
      while (!queue.push(key_for(i))) std::this_thread::yield();
    }
  });
  int received = 0;
  for (; received < kKeys; ++received) {
    queue.wait_for_key();
    if (queue.pop() != key_for(received)) break;
  }
  producer.join();
  EXPECT_EQ(received, kKeys);
}

// A program thread that sleeps in poll_key after every still pass, against a window
// thread typing in bursts and pauses: every key it could queue is taken once, in order,
// whether it arrived while the program drew, polled or slept.
class ThreadHost final : public screen::HostHooks {
 public:
  struct Ended {};
  [[noreturn]] void end_process(int) override { throw Ended{}; }
};

TEST(StillPicture, NoKeyIsLostOrReorderedAcrossTheSleeps) {
  constexpr int kKeys = 20'000;
  ThreadHost host;
  screen::HostedScreen screen(host);
  std::vector<std::string> taken;
  std::thread program([&] {
    screen::Screen& s = screen.screen();
    s.set_screen_mode(screen::kVgaMode);
    for (;;) {
      const std::string key = s.poll_key();
      if (key.empty()) continue;
      if (key == "!") return;
      taken.push_back(key);
      // Some keys change a pixel, so passes that draw and still ones alternate.
      if (taken.size() % 3 == 0) {
        s.plot_pixel(static_cast<float>(taken.size() % 640), 1,
                     static_cast<float>(taken.size() % 15 + 1));
      }
    }
  });
  std::vector<std::string> queued;
  for (int i = 0; i < kKeys; ++i) {
    if (screen.push_key(key_for(i))) queued.push_back(key_for(i).text());
    // Mostly bursts, now and then a pause long enough for the program to fall asleep.
    if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (i % 7 == 0) std::this_thread::yield();
  }
  while (!screen.push_key(Key::character('!'))) std::this_thread::yield();
  program.join();
  EXPECT_EQ(taken, queued);
  EXPECT_GT(queued.size(), 0U);
}

}  // namespace
