#pragma once

// Device-independent bitmaps: pixels as plain bytes, each row padded to a multiple of four.

#include <cstddef>
#include <functional>
#include <string_view>

#include "dqv/platform/image/pixmap.h"

namespace dqv {

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  ///< Negative when the rows run from the top down.
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  /// The colour table up to 8 bits a pixel; the masks of red, green and blue for `BI_BITFIELDS`.
  Pixel bmiColors[256] = {};
};

/// The size of the uncompressed rows; 0 when the header describes no possible picture.
DQV_API std::size_t DibSize(const BITMAPINFOHEADER& header);

/// Reads 1, 4, 8, 16, 24 or 32 bits a pixel, run-length encoded too. Null when the description is impossible or the
/// `size` bytes end too early; nothing beyond them is read.
DQV_API Pixmap FromDib(const BITMAPINFO& info, const void* bits, std::size_t size);

/// Writes `DibSize` bytes, uncompressed. Up to 8 bits a pixel it fills the colour table with the standard palette and
/// takes the nearest colour. False unless the header gives the pixmap's size and 1, 4, 8, 24 or 32 bits.
DQV_API bool ToDib(const Pixmap& pixels, BITMAPINFO& info, void* bits);
/// The same a row at a time, in the order in which they are stored, so that no block of the whole picture is needed.
/// The colour table is filled before the first row. The row's bytes live until the next call, and `take` ends the
/// walk, as a failure, by answering false.
DQV_API bool ToDibRows(const Pixmap& pixels, BITMAPINFO& info, const std::function<bool(std::string_view row)>& take);

}  // namespace dqv
