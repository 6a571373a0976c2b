#pragma once

#include <algorithm>

#include "dqv/platform/base/types.h"

namespace dqv {

struct CPoint {
  constexpr CPoint() = default;
  constexpr CPoint(LONG atX, LONG atY) : x(atX), y(atY) {}
  bool operator==(const CPoint&) const = default;

  LONG x = 0;
  LONG y = 0;
};

struct CSize {
  constexpr CSize() = default;
  constexpr CSize(LONG width, LONG height) : cx(width), cy(height) {}
  bool operator==(const CSize&) const = default;

  LONG cx = 0;
  LONG cy = 0;
};

/// The right and bottom edges lie just outside the rectangle.
struct CRect {
  constexpr CRect() = default;
  constexpr CRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
  constexpr CRect(CPoint corner, CSize size)
      : CRect(corner.x, corner.y, static_cast<LONG>(std::int64_t{corner.x} + size.cx),
              static_cast<LONG>(std::int64_t{corner.y} + size.cy)) {}
  bool operator==(const CRect&) const = default;

  // Edges come from files, so a difference may exceed 32 bits; it wraps instead of overflowing.
  constexpr LONG Width() const { return static_cast<LONG>(std::int64_t{right} - left); }
  constexpr LONG Height() const { return static_cast<LONG>(std::int64_t{bottom} - top); }
  constexpr CSize Size() const { return {Width(), Height()}; }
  constexpr CPoint TopLeft() const { return {left, top}; }
  constexpr CPoint BottomRight() const { return {right, bottom}; }
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  constexpr bool PtInRect(CPoint at) const { return at.x >= left && at.x < right && at.y >= top && at.y < bottom; }

  constexpr void NormalizeRect() {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
  }

  /// What the two have in common; all zero when that is nothing.
  friend constexpr CRect operator&(const CRect& a, const CRect& b) {
    const CRect common(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
    return common.IsRectEmpty() ? CRect() : common;
  }

  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

using RECT = CRect;

}  // namespace dqv
