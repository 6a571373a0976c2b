#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "dqv/platform/image/pixmap.h"

namespace dqv {

inline constexpr std::string_view kGifSignature = "GIF";

/// Views the bytes of its file.
struct GifFrame {
  CRect place;  ///< In the animation.
  bool isInterlaced = false;
  std::optional<BYTE> transparentIndex;
  std::string_view colourTable;
  std::string_view data;
};

struct GifFrames {
  CSize screen;  ///< The area of the animation. Where the file gives none, the least that holds the frames taken.
  std::vector<GifFrame> frames;
  bool isDamaged = false;  ///< The walk met the end of the bytes or a block that is none.
};

/// Walks the file's blocks and takes the first `most` frames that are whole.
DQV_API GifFrames SplitGif(std::string_view file, std::size_t most);

/// The frame alone, at its own size, with each pixel's opacity in its top byte. Null when it is damaged or too large,
/// or the memory is missing.
DQV_API Pixmap DecodeGifFrame(const GifFrame& frame);
/// The same at its place on the screen, which is transparent around it and cuts what lies outside. Null for a screen
/// without pixels.
DQV_API Pixmap DecodeGifPicture(const GifFrame& frame, CSize screen);

}  // namespace dqv
