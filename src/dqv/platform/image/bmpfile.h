#pragma once

#include <string>
#include <string_view>

#include "dqv/platform/image/pixmap.h"

namespace dqv {

/// The picture in the bytes of a BMP file. Null for anything else, and for a file that is cut or damaged.
DQV_API Pixmap DecodeBmp(std::string_view file);

/// The first bitmap in the bytes of an ICO file, with each pixel's opacity in its top byte. Null in the same cases.
DQV_API Pixmap DecodeIcon(std::string_view file);

/// The bytes of an uncompressed BMP file of 1, 4, 8, 24 or 32 bits a pixel. Empty for another depth or no pixels.
DQV_API std::string EncodeBmp(const Pixmap& pixels, int bitsPerPixel);

}  // namespace dqv
