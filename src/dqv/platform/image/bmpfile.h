#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dqv/platform/image/pixmap.h"

namespace dqv {

/// The picture in the bytes of a BMP file. Null for anything else, and for a file that is cut or damaged.
DQV_API Pixmap DecodeBmp(std::string_view file);

/// The first bitmap in the bytes of an ICO file, with each pixel's opacity in its top byte. Null in the same cases.
DQV_API Pixmap DecodeIcon(std::string_view file);

/// The bytes of an uncompressed BMP file of 1, 4, 8, 24 or 32 bits a pixel. Empty for another depth, for no pixels and
/// when the memory is missing.
DQV_API std::string EncodeBmp(const Pixmap& pixels, int bitsPerPixel);
/// The same bytes handed to `write` piece by piece, so that a large picture needs no copy of the file: the headers
/// first, then one row at a time. False for another depth or no pixels, and as soon as `write` answers false.
DQV_API bool WriteBmp(const Pixmap& pixels, int bitsPerPixel, const std::function<bool(std::string_view bytes)>& write);

}  // namespace dqv
