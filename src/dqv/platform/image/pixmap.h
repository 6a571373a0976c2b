#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "dqv/platform/base/geometry.h"

namespace dqv {

/// 0xXXRRGGBB, so blue comes first in memory. Only a picture with transparency gives the top byte a meaning.
using Pixel = std::uint32_t;

inline constexpr Pixel kOpaque = 0xFF000000;

constexpr Pixel ToPixel(COLORREF colour) {
  return kOpaque | RGB(GetBValue(colour), GetGValue(colour), GetRValue(colour));
}
constexpr COLORREF ToColour(Pixel pixel) { return ToPixel(pixel) & ~kOpaque; }

/// Rows of pixels from the top down, without gaps, that any painter can draw on. Copies share the pixels, which live as
/// long as one of them does.
class DQV_API Pixmap {
 public:
  /// 8192 by 8192, or 256 MiB. It keeps a forged header from exhausting the memory.
  static constexpr std::int64_t kMostPixels = 1 << 26;

  static constexpr bool IsPossible(CSize size) {
    return size.cx >= 0 && size.cy >= 0 && size.cx <= kMostPixels && size.cy <= kMostPixels &&
           std::int64_t{size.cx} * size.cy <= kMostPixels;
  }

  Pixmap() = default;
  /// Black. Null when the size is impossible or the memory is missing.
  explicit Pixmap(CSize size);
  Pixmap(CSize size, std::shared_ptr<Pixel> pixels) : size_(size), pixels_(std::move(pixels)) {}

  explicit operator bool() const { return pixels_ != nullptr; }
  CSize Size() const { return size_; }
  CRect Bounds() const { return {{}, size_}; }
  std::size_t Count() const { return static_cast<std::size_t>(size_.cx) * size_.cy; }
  Pixel* Row(int y) const { return pixels_.get() + static_cast<std::ptrdiff_t>(y) * size_.cx; }

  /// The part of `area` that lies inside, with pixels of its own.
  Pixmap Copy(const CRect& area) const;
  /// Puts other pixels at `corner`, as far as they fit.
  void Paste(const Pixmap& other, CPoint corner) const;
  /// The same, but laid over these according to their opacity.
  void Blend(const Pixmap& other, CPoint corner) const;
  /// Fills the part of `area` that lies inside.
  void Fill(const CRect& area, Pixel pixel) const;

 private:
  CSize size_;
  std::shared_ptr<Pixel> pixels_;
};

}  // namespace dqv
