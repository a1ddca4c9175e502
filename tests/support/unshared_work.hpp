#pragma once
// Work on memory that no other thread ever reaches, which ThreadSanitizer is told to
// leave alone while an UnsharedWork is alive: it could find nothing there. Drawing on a
// headless screen publishes every pixel as if a window were reading, and under
// ThreadSanitizer that publishing costs several times the drawing itself. Elsewhere
// this does nothing.

// ThreadSanitizer's annotations, named only in builds that link it.
extern "C" {
void AnnotateIgnoreReadsBegin(const char* file, int line);
void AnnotateIgnoreReadsEnd(const char* file, int line);
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
void AnnotateIgnoreSyncBegin(const char* file, int line);
void AnnotateIgnoreSyncEnd(const char* file, int line);
}

namespace unshared {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

class UnsharedWork {
 public:
  UnsharedWork() {
    if constexpr (kThreadSanitizer) {
      AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
      AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
      AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    }
  }
  ~UnsharedWork() {
    if constexpr (kThreadSanitizer) {
      AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
      AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
      AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
  }
  UnsharedWork(const UnsharedWork&) = delete;
  UnsharedWork& operator=(const UnsharedWork&) = delete;
};

}  // namespace unshared
