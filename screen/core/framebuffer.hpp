#pragma once
// 640 x 480 palette-index pixels, written by the program thread and read by the
// refresh thread.
//
// The writer keeps a private copy it alone reads and writes; every change is then
// published, eight pixels at a time, into relaxed 64-bit atomics that the refresh
// thread may read at any moment. A refresh can therefore show a half-drawn frame,
// but never a torn pixel, and the writer never takes a lock. Because the private
// copy knows what is already on screen, repainting identical pixels publishes
// nothing, which is what keeps a still picture redrawn without pause cheap.
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "palette.hpp"
#include "screen_size.hpp"

namespace screen {

class Framebuffer {
 public:
  static constexpr int kPixelsPerWord = 8;
  static constexpr int kWordCount = kPixelCount / kPixelsPerWord;

  Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  // --- Writer side: the program thread only. Coordinates must be on screen. ---
  PaletteIndex at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, PaletteIndex colour);
  // Columns x1..x2 and rows y1..y2, both ends included, all on screen.
  void fill(int x1, int y1, int x2, int y2, PaletteIndex colour);
  // Pixels x0 .. x0 + row.size() - 1 of row y, left to right.
  void write_row(int y, int x0, std::span<const PaletteIndex> row);
  // Copies rows [from, from + count) to [to, to + count), top row first.
  void move_rows(int from, int to, int count);
  void clear(PaletteIndex colour = 0) { fill(0, 0, kWidth - 1, kHeight - 1, colour); }

  // --- Reader side: any thread. ---
  // Word w holds pixels 8w .. 8w+7 in row-major order, lowest address in the lowest byte.
  std::uint64_t published_word(int w) const {
    return published_[static_cast<std::size_t>(w)].load(std::memory_order_relaxed);
  }
  PaletteIndex published_at(int x, int y) const;
  // Grows with every published word, and never wraps: a refresh that saw the same count
  // before has nothing new to show, and a writer that saw it has changed no pixel since.
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  static constexpr std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }

 private:
  void publish(std::size_t first, std::size_t last);  // pixel range [first, last)
  void store_word(std::size_t w, std::uint64_t word);

  std::array<PaletteIndex, kPixelCount> pixels_{};
  std::array<std::atomic<std::uint64_t>, kWordCount> published_;
  std::atomic<std::uint64_t> changes_{0};
};

}  // namespace screen
