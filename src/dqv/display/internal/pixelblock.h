#pragma once

#include <cstring>

#include "dqv/display/imageprocessor.h"

namespace dqv {

/// For a size that is not negative.
inline std::size_t PixelCount(CSize size) { return static_cast<std::size_t>(size.cx) * size.cy; }

/// All four bytes of each, which assignment would not copy.
inline void CopyPixels(const RGBX* from, std::size_t count, RGBX* to) {
  std::memcpy(static_cast<void*>(to), from, count * sizeof(RGBX));
}

}  // namespace dqv
