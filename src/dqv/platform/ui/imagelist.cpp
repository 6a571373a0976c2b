/*
 * Cuts bitmap strips into images of one size and draws them by index. Create sets the size and has
 * to come before Add.
 */
#include "dqv/platform/ui/imagelist.h"

#include <span>

namespace dqv {

BOOL CImageList::Create(int width, int height) {
  if (width <= 0 || height <= 0 || !Pixmap::IsPossible({width, height})) return FALSE;
  size_ = {width, height};
  images_.clear();
  return TRUE;
}

int CImageList::Add(const CBitmap* strip, COLORREF transparent) {
  const Pixmap pixels = strip != nullptr ? strip->GetPixels() : Pixmap();
  if (size_.cx == 0 || pixels.Size().cx < size_.cx) return -1;
  const int first = GetImageCount();
  // A strip 50 pixels wide gives three images of 16, and the last two columns are ignored.
  for (int left = 0; left + size_.cx <= pixels.Size().cx; left += size_.cx) {
    const Pixmap& image = images_.emplace_back(pixels.Copy({CPoint(left, 0), size_}));
    for (Pixel& pixel : std::span(image.Row(0), image.Count())) {
      // Zero has no opacity, so Draw leaves the ground visible there; other pixels become fully
      // opaque.
      pixel = ToColour(pixel) == transparent ? 0 : pixel | kOpaque;
    }
  }
  return first;
}

BOOL CImageList::Draw(CDC* context, int index, CPoint corner) const {
  if (context == nullptr || index < 0 || index >= GetImageCount()) return FALSE;
  return context->DrawPixels(corner.x, corner.y, images_[index], true);
}

}  // namespace dqv
