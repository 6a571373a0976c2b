/*
 * Converts between pixmaps and the stored rows of device-independent bitmaps. `FromDib` hands
 * run-length data to `ReadRuns` and plain data row by row to `ReadRow`. Writing goes through
 * `ToDibRows`, which `ToDib` wraps to fill one block. Both directions have `DibSize` accept the
 * header before they rely on a row size, and both find the pixmap row through `StoredRow`, so the
 * vertical order is settled in one place.
 */
#include "dqv/platform/image/dib.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <span>
#include <string>

namespace dqv {
namespace {

// Pixels are copied as raw memory, which puts blue first only on a little-endian machine.
static_assert(std::endian::native == std::endian::little && sizeof(BITMAPINFOHEADER) == 40);

using Masks = std::array<Pixel, 3>;
constexpr Masks kMasks16 = {0x7C00, 0x03E0, 0x001F};
constexpr Masks kMasks32 = {0xFF0000, 0x00FF00, 0x0000FF};

CSize SizeOf(const BITMAPINFOHEADER& header) {
  // The absolute value of `INT_MIN` does not fit, so -1 takes its place and `IsPossible` refuses
  // the header.
  return {header.biWidth, header.biHeight == INT_MIN ? -1 : std::abs(header.biHeight)};
}

std::size_t RowSize(const BITMAPINFOHEADER& header) {
  // Rounds up to whole groups of 32 bits: 5 pixels of 24 bits are 120 bits, which take 4 groups or
  // 16 bytes.
  return (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
}

Pixel* StoredRow(const Pixmap& pixels, const BITMAPINFOHEADER& header, int index) {
  // With a positive height the bottom row is stored first: of 3 rows, index 0 is row 2.
  return pixels.Row(header.biHeight < 0 ? index : header.biHeight - 1 - index);
}

/// Within a byte the leftmost pixel has the highest bits.
int ShiftOf(int x, int bits) { return 8 - bits - x * bits % 8; }

// At 4 bits, x = 3 reads byte 1 with a shift of 0, so its lower half.
int IndexAt(const BYTE* row, int x, int bits) { return row[x * bits / 8] >> ShiftOf(x, bits) & ((1 << bits) - 1); }

Pixel Unmasked(Pixel value, const Masks& masks) {
  Pixel pixel = 0xFF;
  for (const std::uint64_t mask : masks) {
    // Dividing by the mask itself scales a channel to 0..255 wherever its bits lie: 0x0200 under
    // 0x03E0 gives (512 * 255 + 496) / 992 = 132. The 64-bit mask keeps the product from
    // overflowing.
    pixel = pixel << 8 | static_cast<Pixel>(mask != 0 ? ((value & mask) * 255 + mask / 2) / mask : 0);
  }
  return pixel;
}

void ReadRow(const BITMAPINFO& info, const BYTE* from, Pixel* to) {
  const int width = info.bmiHeader.biWidth;
  const int bits = info.bmiHeader.biBitCount;
  Masks masks = bits == 16 ? kMasks16 : kMasks32;
  if (info.bmiHeader.biCompression == BI_BITFIELDS) std::copy_n(info.bmiColors, masks.size(), masks.begin());

  if (bits <= 8) {
    for (int x = 0; x < width; ++x) to[x] = kOpaque | info.bmiColors[IndexAt(from, x, bits)];
  } else if (bits == 24) {
    for (int x = 0; x < width; ++x, from += 3) to[x] = ToPixel(RGB(from[2], from[1], from[0]));
  } else if (bits == 32 && masks == kMasks32) {
    // Here the stored top byte survives, while the other branches make each pixel opaque.
    std::memcpy(to, from, width * sizeof(Pixel));
  } else {
    for (int x = 0; x < width; ++x, from += bits / 8) {
      Pixel value = 0;
      std::memcpy(&value, from, bits / 8);
      to[x] = Unmasked(value, masks);
    }
  }
}

/// Pairs of a count and a value, where the count 0 makes the value a command. False when they end before the picture.
bool ReadRuns(const BITMAPINFO& info, std::span<const BYTE> runs, const Pixmap& pixels) {
  enum Command { kEndOfRow, kEndOfPicture, kSkip };
  const int bits = info.bmiHeader.biBitCount;
  const CSize size = pixels.Size();
  int x = 0;
  int y = 0;
  const auto put = [&](int index) {
    // Pixels past the right edge are dropped, and `x` stays at the width until a command moves it.
    if (x < size.cx) StoredRow(pixels, info.bmiHeader, y)[x++] = kOpaque | info.bmiColors[index];
  };
  while (y < size.cy && runs.size() >= 2) {
    const BYTE count = runs[0];
    const BYTE value = runs[1];
    // Values from 3 up announce that many literal pixels, padded to an even number of bytes: 5
    // pixels of 4 bits take 3 bytes and are stored in 4.
    const std::size_t operands = count > 0 || value < kSkip ? 0 : value == kSkip ? 2 : (value * bits + 15) / 16 * 2;
    if (runs.size() < 2 + operands) return false;
    if (count > 0) {
      // At 4 bits the two halves of the value alternate: count 3 with 0x12 gives 1, 2, 1.
      for (int i = 0; i < count; ++i) put(IndexAt(&value, i % (8 / bits), bits));
    } else if (value == kEndOfRow) {
      x = 0;
      ++y;
    } else if (value == kEndOfPicture) {
      // Pixels not reached keep the zero they were allocated with.
      return true;
    } else if (value == kSkip) {
      x = std::min(x + runs[2], size.cx);
      // The loop condition checks the new row before another pixel is put.
      y += runs[3];
    } else {
      for (int i = 0; i < value; ++i) put(IndexAt(&runs[2], i, bits));
    }
    runs = runs.subspan(2 + operands);
  }
  // Without an end command, the data passes only if row ends or skips have moved `y` beyond the
  // last row.
  return y >= size.cy;
}

/// Black and white; or the sixteen basic colours, followed at 8 bits by a colour cube and a ramp of greys.
void FillStandardPalette(std::span<Pixel> palette) {
  constexpr std::array<Pixel, 16> kBasic = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                            0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  constexpr Pixel kCubeStart = kBasic.size();
  constexpr Pixel kGreysStart = kCubeStart + 6 * 6 * 6;
  for (Pixel i = 0; i < palette.size(); ++i) {
    if (i < kCubeStart) {
      palette[i] = kBasic[i];
    } else if (const Pixel n = i - kCubeStart; i < kGreysStart) {
      // The three base-6 digits of `n` become the channels, and 5 * 0x33 is 0xFF: entry 196 has n
      // = 180, digits 5, 0, 0, and is pure red.
      palette[i] = (n / 36 << 16 | n / 6 % 6 << 8 | n % 6) * 0x33;
    } else {
      palette[i] = (i - kGreysStart + 1) * 0x0A0A0A;
    }
  }
  // The loop has put the second basic colour here, but two entries must be black and white.
  if (palette.size() == 2) palette[1] = kBasic.back();
}

int NearestIndex(std::span<const Pixel> palette, Pixel pixel) {
  const auto distance = [pixel](Pixel entry) {
    int sum = 0;
    for (const int shift : {0, 8, 16}) {
      const int difference = static_cast<BYTE>(entry >> shift) - static_cast<BYTE>(pixel >> shift);
      sum += difference * difference;
    }
    return sum;
  };
  // The first of equal distances wins, so pure red gives 9 and not its twin in the cube, 196.
  return static_cast<int>(std::ranges::min_element(palette, {}, distance) - palette.begin());
}

void WriteRow(const BITMAPINFO& info, const Pixel* from, BYTE* to) {
  const int width = info.bmiHeader.biWidth;
  const int bits = info.bmiHeader.biBitCount;
  if (bits == 32) {
    std::memcpy(to, from, width * sizeof(Pixel));
    return;
  }
  // Indices are merged in with `|=`, and the caller reuses the buffer, so the last row's bits must
  // go. This also zeroes the padding.
  std::memset(to, 0, RowSize(info.bmiHeader));
  for (int x = 0, index = 0; x < width; ++x) {
    if (bits == 24) {
      std::memcpy(to + x * 3, from + x, 3);
    } else {
      // A run of equal pixels reuses the last index, which saves a search through the palette.
      if (x == 0 || from[x] != from[x - 1]) index = NearestIndex({info.bmiColors, 1U << bits}, from[x]);
      to[x * bits / 8] |= static_cast<BYTE>(index << ShiftOf(x, bits));
    }
  }
}

}  // namespace

std::size_t DibSize(const BITMAPINFOHEADER& header) {
  const int bits = header.biBitCount;
  const bool isKnownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  return isKnownDepth && Pixmap::IsPossible(SizeOf(header)) ? RowSize(header) * SizeOf(header).cy : 0;
}

Pixmap FromDib(const BITMAPINFO& info, const void* bits, std::size_t size) {
  const BITMAPINFOHEADER& header = info.bmiHeader;
  const auto* const bytes = static_cast<const BYTE*>(bits);
  const auto is = [&](DWORD compression, int depth) {
    return header.biCompression == compression && header.biBitCount == depth;
  };
  if (bits == nullptr || DibSize(header) == 0) return {};
  if (is(BI_RLE8, 8) || is(BI_RLE4, 4)) {
    const Pixmap pixels(SizeOf(header));
    // Packed data may be shorter than `DibSize`, so `ReadRuns` checks the length as it goes.
    return pixels && ReadRuns(info, {bytes, size}, pixels) ? pixels : Pixmap();
  }

  const bool isPlain = header.biCompression == BI_RGB || is(BI_BITFIELDS, 16) || is(BI_BITFIELDS, 32);
  if (!isPlain || size < DibSize(header)) return {};
  const Pixmap pixels(SizeOf(header));
  // If the allocation failed, the size is 0 by 0 and no row is read.
  for (int y = 0; y < pixels.Size().cy; ++y) ReadRow(info, bytes + y * RowSize(header), StoredRow(pixels, header, y));
  return pixels;
}

bool ToDib(const Pixmap& pixels, BITMAPINFO& info, void* bits) {
  if (bits == nullptr) return false;
  auto* to = static_cast<char*>(bits);
  return ToDibRows(pixels, info, [&](std::string_view row) {
    to = std::copy(row.begin(), row.end(), to);
    return true;
  });
}

bool ToDibRows(const Pixmap& pixels, BITMAPINFO& info, const std::function<bool(std::string_view row)>& take) {
  const BITMAPINFOHEADER& header = info.bmiHeader;
  // 16 bits can be read, but `WriteRow` has no case for them.
  const bool isWritable = DibSize(header) > 0 && header.biCompression == BI_RGB && header.biBitCount != 16;
  if (!isWritable || SizeOf(header) != pixels.Size()) return false;
  if (header.biBitCount <= 8) FillStandardPalette({info.bmiColors, 1U << header.biBitCount});
  std::string row(RowSize(header), '\0');
  for (int y = 0; y < pixels.Size().cy; ++y) {
    WriteRow(info, StoredRow(pixels, header, y), reinterpret_cast<BYTE*>(row.data()));
    if (!take(row)) return false;
  }
  return true;
}

}  // namespace dqv
