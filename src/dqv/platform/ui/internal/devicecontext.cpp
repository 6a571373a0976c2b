/*
 * Converts between logical units and device pixels, and sets up new contexts. Every conversion
 * derives its scale from the mapping's current extents, so nothing has to be updated when they
 * change.
 */
#include "dqv/platform/ui/internal/devicecontext.h"

#include <cmath>

namespace dqv {
namespace {

struct Scale {
  bool operator==(const Scale&) const = default;

  double x;
  double y;
};

/// Pixels for each logical unit.
Scale ScaleOf(const Mapping& mapping) {
  // The factor 1.0 avoids integer division. Extents of 200 by 300 over 100 by 100 give 2 and 3, or
  // 2 on both axes in the isotropic mode.
  const Scale scale = {1.0 * mapping.viewportExtent.cx / mapping.windowExtent.cx,
                       1.0 * mapping.viewportExtent.cy / mapping.windowExtent.cy};
  if (mapping.mode != MM_ISOTROPIC) return scale;
  const double smaller = std::min(std::abs(scale.x), std::abs(scale.y));
  // The sign is put back because it holds the direction of the axis.
  return {std::copysign(smaller, scale.x), std::copysign(smaller, scale.y)};
}

LONG Convert(LONG value, LONG fromOrigin, double factor, LONG toOrigin) {
  // Far enough from the limits of LONG for any two results to be added.
  constexpr double kFarthest = (1 << 30) - 1;
  // Halves round upwards on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2.
  const double converted = std::floor((1.0 * value - fromOrigin) * factor + 0.5) + toOrigin;
  return static_cast<LONG>(std::clamp(converted, -kFarthest, kFarthest));
}

// Keeps the order of the corners, so a flipped axis gives a rectangle that is not normalized.
CRect Between(CPoint a, CPoint b) { return {a.x, a.y, b.x, b.y}; }

}  // namespace

CPoint Mapping::ToDevice(CPoint point) const {
  const Scale scale = ScaleOf(*this);
  return {Convert(point.x, windowOrigin.x, scale.x, viewportOrigin.x),
          Convert(point.y, windowOrigin.y, scale.y, viewportOrigin.y)};
}

CPoint Mapping::ToLogical(CPoint point) const {
  const Scale scale = ScaleOf(*this);
  // Relies on extents that are never zero.
  return {Convert(point.x, viewportOrigin.x, 1 / scale.x, windowOrigin.x),
          Convert(point.y, viewportOrigin.y, 1 / scale.y, windowOrigin.y)};
}

CRect Mapping::ToDevice(const CRect& rect) const {
  return Between(ToDevice(rect.TopLeft()), ToDevice(rect.BottomRight()));
}

CRect Mapping::ToLogical(const CRect& rect) const {
  return Between(ToLogical(rect.TopLeft()), ToLogical(rect.BottomRight()));
}

// Compares the effective scales, so origins and modes may differ.
bool Mapping::HasScaleOf(const Mapping& other) const { return ScaleOf(*this) == ScaleOf(other); }

// The stock bitmap is made from the context's own single pixel.
DeviceContext::DeviceContext() : DeviceContext(Pixmap({1, 1}), nullptr) { stockBitmap.Attach(CreateBitmap(pixels)); }

// The clip reads the member, since the parameter has been moved from; pixels must therefore be
// declared before clip.
DeviceContext::DeviceContext(Pixmap screenPixels, Presenter presenter)
    : pixels(std::move(screenPixels)), clip(pixels.Bounds()), present(std::move(presenter)) {
  stockFont.CreateFontIndirect(&fontDescription);
}

}  // namespace dqv
