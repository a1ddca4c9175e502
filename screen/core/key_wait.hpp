#pragma once
// How the program thread sleeps until the window thread queues a key. The key queue
// stays lock-free; only this wake-up differs by standard library.
//
// AtomicKeyWake sleeps on the queue's write counter itself (std::atomic wait/notify).
// Where the standard library builds that on the OS's futex it is exact, and push never
// takes a lock. MinGW-w64's GCC 12 libstdc++ has no futex path: its fallback signals
// the sleeper without taking the lock the sleeper checks under, so a wake-up can fall
// between the check and the sleep and the consumer sleeps through a queued key.
// LockedKeyWake is the sound fallback: the sleeper checks the counter under a mutex and
// sleeps on a condition variable; the producer takes that mutex only for an instant
// and never while anyone sleeps holding it, so a producer that must not block long
// (a browser's main thread) waits at most for one counter compare.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace screen {

class AtomicKeyWake {
 public:
  // Consumer: returns once `counter` no longer holds `seen` (may return spuriously).
  void wait(const std::atomic<std::uint32_t>& counter, std::uint32_t seen) const {
    counter.wait(seen, std::memory_order_acquire);
  }
  // Producer, after storing the new counter value.
  void notify(std::atomic<std::uint32_t>& counter) {
    // libstdc++'s notify first reads whether anyone waits, and wakes no one otherwise; a
    // consumer registers as waiting, then reads the counter. The counter's release store
    // alone may pass that read (store-load reordering): each side then misses the other
    // and the consumer sleeps through a queued key. A sequentially consistent
    // read-modify-write of the counter orders the two; unlike a fence, ThreadSanitizer
    // follows it.
    counter.fetch_add(0, std::memory_order_seq_cst);
    counter.notify_all();
  }
};

class LockedKeyWake {
 public:
  void wait(const std::atomic<std::uint32_t>& counter, std::uint32_t seen) const {
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [&] { return counter.load(std::memory_order_acquire) != seen; });
  }
  void notify(std::atomic<std::uint32_t>&) {
    // The counter was stored before this lock: a consumer that checks after it sees the
    // new value, and one that checked before it is already asleep and gets the notify.
    { const std::lock_guard lock(mutex_); }
    woken_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable woken_;
};

// libstdc++ without a futex (MinGW-w64 and other non-Linux targets) gets the locked
// wake-up; Linux's libstdc++ and libc++ keep the lock-free one.
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAVE_LINUX_FUTEX)
using KeyWake = LockedKeyWake;
#else
using KeyWake = AtomicKeyWake;
#endif

}  // namespace screen
