#pragma once

#include <vector>

#include "dqv/platform/ui/dc.h"

namespace dqv {

/// Images of one size.
class DQV_API CImageList {
 public:
  /// Empties the list. FALSE for a size that is not positive.
  BOOL Create(int width, int height);
  /// Cuts the bitmap from the left into as many images as fit, with `transparent` as the colour that is not drawn.
  /// Returns the first one's index, -1 when none fits.
  int Add(const CBitmap* strip, COLORREF transparent = CLR_INVALID);

  const CImageList* GetSafeHandle() const { return this; }
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  CSize GetIconSize() const { return size_; }
  BOOL Draw(CDC* context, int index, CPoint corner) const;

 private:
  CSize size_;
  std::vector<Pixmap> images_;
};

using HIMAGELIST = const CImageList*;

}  // namespace dqv
