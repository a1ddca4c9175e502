#pragma once
// The queue of typed keys between the window thread (the only producer) and the
// program thread (the only consumer). Lock-free: a ring of 15 slots indexed by two
// ever-growing counters; the consumer can sleep until the write counter moves (how it
// sleeps is key_wait.hpp's choice for the standard library at hand).
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "key_wait.hpp"
#include "keys.hpp"

namespace screen {

// The orderings, and what each one guards. x86 by itself reorders only a store with a
// later load, so there (and under qemu-user on x86, which runs ARM code on the x86 memory
// model) a missing acquire or release shows only through the compiler; ARM reorders
// loads and stores freely, and each pair below is what keeps its cores in step:
// - push's release store of written_ with the acquire loads of written_ (pop, discard,
//   empty, size, wait_for_key, and the wake-up's own): the key is in its slot before the
//   consumer sees the counter say so; without it the consumer could read a stale slot.
// - pop's release store of read_ with push's acquire load of read_: the
//   consumer has read a slot before the producer sees it free, so a key is never
//   overwritten while it is still being read.
// - Each side loads its own counter relaxed: it is that counter's only writer.
// - The wake-up's sequentially consistent read-modify-write (key_wait.hpp) orders the
//   counter's store before the check for a sleeper: x86 reorders that store and load too.
template <typename Wake>
class BasicKeyQueue {
 public:
  static constexpr std::uint32_t kCapacity = 15;

  // Producer: false when the queue is full and the key is lost.
  bool push(Key key) {
    const std::uint32_t written = written_.load(std::memory_order_relaxed);
    if (written - read_.load(std::memory_order_acquire) >= kCapacity) return false;
    slots_[written % kCapacity] = key;
    written_.store(written + 1, std::memory_order_release);
    wake_.notify(written_);
    return true;
  }

  // Consumer: the oldest key, if any, without waiting.
  std::optional<Key> pop() {
    const std::uint32_t read = read_.load(std::memory_order_relaxed);
    if (written_.load(std::memory_order_acquire) == read) return std::nullopt;
    const Key key = slots_[read % kCapacity];
    read_.store(read + 1, std::memory_order_release);
    return key;
  }

  // Consumer: drops every queued key.
  void discard() {
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
  }

  bool empty() const {
    return written_.load(std::memory_order_acquire) == read_.load(std::memory_order_relaxed);
  }
  std::uint32_t size() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

  // Consumer: sleeps until a key is queued (returns at once if one is).
  void wait_for_key() const {
    for (;;) {
      const std::uint32_t written = written_.load(std::memory_order_acquire);
      if (written != read_.load(std::memory_order_relaxed)) return;
      wake_.wait(written_, written);
    }
  }

 private:
  std::array<Key, kCapacity> slots_{};
  std::atomic<std::uint32_t> written_{0};
  std::atomic<std::uint32_t> read_{0};
  Wake wake_;
};

using KeyQueue = BasicKeyQueue<KeyWake>;

}  // namespace screen
