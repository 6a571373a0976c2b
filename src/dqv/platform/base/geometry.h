#pragma once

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
  bool operator==(const CRect&) const = default;

  // Edges come from files, so a difference may exceed 32 bits; it wraps instead of overflowing.
  constexpr LONG Width() const { return static_cast<LONG>(std::int64_t{right} - left); }
  constexpr LONG Height() const { return static_cast<LONG>(std::int64_t{bottom} - top); }

  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

}  // namespace dqv
