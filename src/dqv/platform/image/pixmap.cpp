#include "dqv/platform/image/pixmap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace dqv {
namespace {

Pixel Over(Pixel above, Pixel below) {
  const Pixel opacity = above >> 24;
  // Most pixels of a picture with transparency are wholly one or the other.
  if (opacity == 0) return below | kOpaque;
  if (opacity == 0xFF) return above;
  Pixel mixed = kOpaque;
  for (const int shift : {0, 8, 16}) {
    mixed |= ((above >> shift & 0xFF) * opacity + (below >> shift & 0xFF) * (255 - opacity) + 127) / 255 << shift;
  }
  return mixed;
}

/// Calls `transfer(from, count, to)` for each row of `source` that lands on `target`.
template <class Transfer>
void ForOverlap(const Pixmap& target, const Pixmap& source, CPoint corner, Transfer transfer) {
  const CRect inside = CRect(corner, source.Size()) & target.Bounds();
  for (int y = inside.top; y < inside.bottom; ++y) {
    transfer(source.Row(y - corner.y) + (inside.left - corner.x), inside.Width(), target.Row(y) + inside.left);
  }
}

}  // namespace

Pixmap::Pixmap(CSize size) {
  if (!IsPossible(size)) return;
  // Large blocks come zeroed from the system, so calloc touches no page.
  void* memory = std::calloc(std::max(size.cx * size.cy, 1), sizeof(Pixel));
  if (memory == nullptr) return;
  try {
    pixels_.reset(static_cast<Pixel*>(memory), std::free);
  } catch (const std::bad_alloc&) {
    return;  // The block has been freed.
  }
  size_ = size;
}

Pixmap Pixmap::Copy(const CRect& area) const {
  const CRect inside = area & Bounds();
  const Pixmap copy(inside.Size());
  copy.Paste(*this, {-inside.left, -inside.top});
  return copy;
}

void Pixmap::Paste(const Pixmap& other, CPoint corner) const {
  ForOverlap(*this, other, corner, [](const Pixel* from, int count, Pixel* to) { std::copy_n(from, count, to); });
}

void Pixmap::Blend(const Pixmap& other, CPoint corner) const {
  ForOverlap(*this, other, corner,
             [](const Pixel* from, int count, Pixel* to) { std::transform(from, from + count, to, to, Over); });
}

void Pixmap::Fill(const CRect& area, Pixel pixel) const {
  const CRect inside = area & Bounds();
  for (int y = inside.top; y < inside.bottom; ++y) std::fill_n(Row(y) + inside.left, inside.Width(), pixel);
}

}  // namespace dqv
