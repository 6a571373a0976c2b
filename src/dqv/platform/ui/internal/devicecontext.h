#pragma once

#include <functional>

#include "dqv/platform/ui/dc.h"

namespace dqv {

/// Between logical units and pixels.
struct Mapping {
  CPoint ToDevice(CPoint point) const;
  CPoint ToLogical(CPoint point) const;
  CRect ToDevice(const CRect& rect) const;
  CRect ToLogical(const CRect& rect) const;
  bool HasScaleOf(const Mapping& other) const;

  int mode = MM_TEXT;
  CPoint windowOrigin;
  CPoint viewportOrigin;
  CSize windowExtent = {1, 1};
  CSize viewportExtent = {1, 1};
};

struct DeviceContext {
  /// Shows an area of the pixels on the screen.
  using Presenter = std::function<void(const Pixmap& pixels, const CRect& area)>;

  /// For bitmaps.
  DeviceContext();
  DeviceContext(Pixmap screenPixels, Presenter presenter);

  void Changed(const CRect& area) const {
    if (present && !area.IsRectEmpty()) present(pixels, area);
  }

  Pixmap pixels;
  CRect clip;  ///< In pixels, and inside them.
  Presenter present;
  bool werePixelsHandedOut = false;
  Mapping mapping;
  COLORREF backgroundColour = RGB(255, 255, 255);
  COLORREF textColour = RGB(0, 0, 0);
  LOGFONT fontDescription;

  CBitmap stockBitmap;
  CFont stockFont;
  // Only ever handed back, since the objects may be gone.
  CBitmap* bitmap = &stockBitmap;
  CFont* font = &stockFont;
};

}  // namespace dqv
