#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dqv/platform/base/geometry.h"

namespace dqv {

inline constexpr std::string_view kGifSignature = "GIF";

struct GifFrame {
  CPoint corner;     ///< Its place in the animation.
  std::string file;  ///< A GIF of this frame alone, and of its size.
};

struct GifFrames {
  std::vector<GifFrame> frames;
  bool isDamaged = false;  ///< The walk met the end of the bytes or a block that is none.
};

/// Walks the file's blocks and takes the first `most` frames that are whole. Nothing is decoded.
DQV_API GifFrames SplitGif(std::string_view file, std::size_t most);

}  // namespace dqv
