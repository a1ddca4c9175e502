#include "framebuffer.hpp"

#include <algorithm>
#include <cstring>

namespace screen {

Framebuffer::Framebuffer() {
  for (auto& word : published_) word.store(0, std::memory_order_relaxed);
}

void Framebuffer::store_word(std::size_t w, std::uint64_t word) {
  published_[w].store(word, std::memory_order_relaxed);
  // Single writer: a plain increment, released so that a reader who sees the new
  // count also sees this word.
  changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void Framebuffer::publish(std::size_t first, std::size_t last) {
  const std::size_t first_word = first / kPixelsPerWord;
  const std::size_t last_word = (last + kPixelsPerWord - 1) / kPixelsPerWord;
  for (std::size_t w = first_word; w < last_word; ++w) {
    std::uint64_t word;
    std::memcpy(&word, &pixels_[w * kPixelsPerWord], sizeof word);
    store_word(w, word);
  }
}

void Framebuffer::set(int x, int y, PaletteIndex colour) {
  const std::size_t i = index(x, y);
  if (pixels_[i] == colour) return;
  pixels_[i] = colour;
  publish(i, i + 1);
}

void Framebuffer::fill(int x1, int y1, int x2, int y2, PaletteIndex colour) {
  const std::size_t width = static_cast<std::size_t>(x2 - x1 + 1);
  for (int y = y1; y <= y2; ++y) {
    PaletteIndex* row = &pixels_[index(x1, y)];
    // Only spans that change are written and published, as in write_row.
    if (std::all_of(row, row + width, [colour](PaletteIndex p) { return p == colour; })) continue;
    std::memset(row, colour, width);
    publish(index(x1, y), index(x1, y) + width);
  }
}

void Framebuffer::write_row(int y, int x0, std::span<const PaletteIndex> row) {
  // An unchanged row, the common case of a still picture redrawn, costs one compare.
  std::size_t i = index(x0, y);
  const std::size_t end = i + row.size();
  const PaletteIndex* src = row.data();
  if (std::memcmp(&pixels_[i], src, row.size()) == 0) return;
  // Otherwise word by word, left to right, publishing only the words that change.
  // Whole words go through a register, so the published value needs no reload.
  while (i < end) {
    const std::size_t word_end = std::min(end, (i / kPixelsPerWord + 1) * kPixelsPerWord);
    const std::size_t n = word_end - i;
    if (n == kPixelsPerWord) {
      std::uint64_t next, old;
      std::memcpy(&next, src, sizeof next);
      std::memcpy(&old, &pixels_[i], sizeof old);
      if (next != old) {
        std::memcpy(&pixels_[i], &next, sizeof next);
        store_word(i / kPixelsPerWord, next);
      }
    } else if (std::memcmp(&pixels_[i], src, n) != 0) {
      std::memcpy(&pixels_[i], src, n);
      publish(i, word_end);
    }
    src += n;
    i = word_end;
  }
}

void Framebuffer::move_rows(int from, int to, int count) {
  for (int r = 0; r < count; ++r) {
    write_row(to + r, 0, std::span<const PaletteIndex>(&pixels_[index(0, from + r)], kWidth));
  }
}

PaletteIndex Framebuffer::published_at(int x, int y) const {
  const std::size_t i = index(x, y);
  const std::uint64_t word = published_word(static_cast<int>(i / kPixelsPerWord));
  return static_cast<PaletteIndex>(word >> (8 * (i % kPixelsPerWord)));
}

}  // namespace screen
