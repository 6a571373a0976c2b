/*
 * Allocates, copies and fills pixel blocks held by a shared pointer; areas are cut to the bounds
 * before a row is touched.
 */
#include "dqv/platform/ui/pixmap.h"

#include <algorithm>
#include <cstdlib>

namespace dqv {

Pixmap::Pixmap(CSize size) {
  if (!IsPossible(size)) return;
  // Large blocks come zeroed from the system, so calloc touches no page.
  void* memory = std::calloc(std::max(size.cx * size.cy, 1), sizeof(Pixel));
  if (memory == nullptr) return;
  // The memory comes from `calloc`, so it must go back through `free`, not `delete`.
  pixels_.reset(static_cast<Pixel*>(memory), std::free);
  size_ = size;
}

Pixmap Pixmap::Copy(const CRect& area) const {
  // An area from -5 to 10 across starts at 0, so the copy is 10 wide, not 15.
  const CRect inside = area & Bounds();
  const Pixmap copy(inside.Size());
  for (int y = 0; y < copy.size_.cy; ++y) std::copy_n(Row(inside.top + y) + inside.left, copy.size_.cx, copy.Row(y));
  return copy;
}

void Pixmap::Fill(const CRect& area, Pixel pixel) const {
  const CRect inside = area & Bounds();
  for (int y = inside.top; y < inside.bottom; ++y) std::fill_n(Row(y) + inside.left, inside.Width(), pixel);
}

}  // namespace dqv
