/*
 * Converts between `Pixmap` and the bytes of BMP files, and reads the bitmaps inside icon files.
 * Reading checks the offsets, turns either form of header into one `BITMAPINFO` and leaves the
 * pixels to `FromDib`. Writing goes through `WriteBmp`, which sends the headers ahead of the first
 * row from `ToDibRows`; `EncodeBmp` collects those pieces in a string. Input that cannot be read
 * gives an empty `Pixmap`.
 */
#include "dqv/platform/image/bmpfile.h"

#include <new>
#include <optional>
#include <span>

#include "dqv/platform/base/internal/rawbytes.h"
#include "dqv/platform/image/dib.h"

namespace dqv {
namespace {

constexpr std::string_view kSignature = "BM";

/// Follows the signature.
struct FileHeader {
  DWORD fileSize = 0;
  DWORD reserved = 0;
  DWORD bitsOffset = 0;
};

/// The oldest form of the description, whose colour table has three bytes an entry.
struct CoreHeader {
  DWORD size = 0;
  WORD width = 0;
  WORD height = 0;
  WORD planes = 0;
  WORD bitCount = 0;
};

// 2 + 12 = 14 bytes. The signature is kept out of `FileHeader` because two bytes ahead of the
// DWORDs would bring padding with them.
constexpr std::size_t kInfoStart = kSignature.size() + sizeof(FileHeader);

std::size_t PaletteSize(const BITMAPINFOHEADER& header) { return header.biBitCount <= 8 ? 1U << header.biBitCount : 0; }

/// `bytes` ends where the pixels begin. Colours that a short table lacks are black.
std::optional<BITMAPINFO> ReadInfo(std::string_view bytes) {
  const auto core = ValueAt<CoreHeader>(bytes, 0);
  const bool isCore = core.size == sizeof core;
  // 12 is the core form and 40 or more the later ones; a size of 16, or one beyond the bytes at
  // hand, is refused.
  if (core.size > bytes.size() || (!isCore && core.size < sizeof(BITMAPINFOHEADER))) return std::nullopt;

  BITMAPINFO info;
  info.bmiHeader = isCore
                       ? BITMAPINFOHEADER{.biWidth = core.width, .biHeight = core.height, .biBitCount = core.bitCount}
                       : ValueAt<BITMAPINFOHEADER>(bytes, 0);
  // The masks stand in one place, whether a longer header counts them as its own or not.
  const bool hasMasks = info.bmiHeader.biCompression == BI_BITFIELDS;
  const std::string_view table = bytes.substr(hasMasks ? sizeof(BITMAPINFOHEADER) : core.size);
  const std::size_t entrySize = isCore ? 3 : sizeof(Pixel);
  // The smaller count keeps the copy inside both tables: at 8 bits a pixel, 64 bytes of four-byte
  // entries give min(256, 16) = 16 colours.
  const std::size_t count = std::min(hasMasks ? 3 : PaletteSize(info.bmiHeader), table.size() / entrySize);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(&info.bmiColors[i], &table[i * entrySize], entrySize);
  return info;
}

/// An icon's bitmap is followed by a mask of one bit a pixel, and its height counts both.
Pixmap DecodeIconImage(std::string_view image) {
  std::optional<BITMAPINFO> info = ReadInfo(image);
  if (!info || info->bmiHeader.biCompression != BI_RGB) return {};
  BITMAPINFOHEADER& header = info->bmiHeader;
  // A 32 by 32 icon states a height of 64. It is halved before `DibSize` and `FromDib` use the
  // header, or the mask would be taken for pixels.
  header.biHeight /= 2;
  const std::size_t colours = header.biClrUsed != 0 ? header.biClrUsed : PaletteSize(header);
  // With a header of 40 bytes and 256 colours the pixels start at 40 + 1024 = 1064; 16 by 16 of
  // them at 8 bits put the mask at 1320.
  const std::size_t bitsAt = header.biSize + colours * sizeof(Pixel);
  const std::size_t maskAt = bitsAt + DibSize(header);
  if (maskAt > image.size()) return {};

  Pixmap pixels = FromDib(*info, image.data() + bitsAt, maskAt - bitsAt);
  const std::span all(pixels.Row(0), pixels.Count());
  // One alpha byte that is not zero shows that the image carries its own transparency, so the mask
  // is ignored. When all are zero the mask decides, as the icon would otherwise be invisible.
  if (header.biBitCount == 32 && std::ranges::any_of(all, [](Pixel pixel) { return pixel >> 24 != 0; })) return pixels;

  // `header` refers into `info`, which now describes the mask at the same width and halved height.
  // A 0 bit reads as white and keeps the pixel, made opaque; a 1 bit reads as black and clears it.
  header.biBitCount = 1;
  info->bmiColors[0] = ToPixel(RGB(255, 255, 255));
  info->bmiColors[1] = 0;
  const Pixmap mask = FromDib(*info, image.data() + maskAt, image.size() - maskAt);
  if (!mask) return {};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = ToColour(mask.Row(0)[i]) != 0 ? all[i] | kOpaque : 0;
  return pixels;
}

}  // namespace

Pixmap DecodeBmp(std::string_view file) {
  const std::size_t bitsOffset = ValueAt<FileHeader>(file, kSignature.size()).bitsOffset;
  // Both bounds are needed before the subtractions below, which would wrap around for an offset
  // under 14 or past the end.
  if (!file.starts_with(kSignature) || bitsOffset < kInfoStart || bitsOffset > file.size()) return {};
  const std::optional<BITMAPINFO> info = ReadInfo(file.substr(kInfoStart, bitsOffset - kInfoStart));
  return info ? FromDib(*info, file.data() + bitsOffset, file.size() - bitsOffset) : Pixmap();
}

Pixmap DecodeIcon(std::string_view file) {
  struct Entry {
    BYTE appearance[8];
    DWORD size;
    DWORD offset;
  };
  // The length is given because the text starts with a zero byte, where a plain literal would end.
  constexpr std::string_view kIconSignature("\0\0\1\0", 4);
  constexpr std::size_t kEntriesAt = kIconSignature.size() + sizeof(WORD);
  if (!file.starts_with(kIconSignature)) return {};
  // Takes the first entry that is not a PNG, whether or not it can be decoded. An entry that
  // reaches past the end of the file stops the search.
  for (std::size_t index = 0; index < ValueAt<WORD>(file, kIconSignature.size()); ++index) {
    const auto entry = ValueAt<Entry>(file, kEntriesAt + index * sizeof(Entry));
    if (std::size_t{entry.offset} + entry.size > file.size()) break;
    const std::string_view image = file.substr(entry.offset, entry.size);
    // The largest sizes may be PNG files instead.
    if (!image.starts_with("\x89PNG")) return DecodeIconImage(image);
  }
  return {};
}

std::string EncodeBmp(const Pixmap& pixels, int bitsPerPixel) try {
  std::string file;
  const bool isWritten = WriteBmp(pixels, bitsPerPixel, [&](std::string_view bytes) {
    // The first piece begins with the file header, so the final size is known before any row
    // arrives.
    if (file.empty()) file.reserve(ValueAt<FileHeader>(bytes, kSignature.size()).fileSize);
    file += bytes;
    return true;
  });
  return isWritten ? file : std::string();
} catch (const std::bad_alloc&) {
  return {};
}

bool WriteBmp(const Pixmap& pixels, int bitsPerPixel, const std::function<bool(std::string_view bytes)>& write) {
  BITMAPINFO info;
  info.bmiHeader = {
      .biWidth = pixels.Size().cx, .biHeight = pixels.Size().cy, .biBitCount = static_cast<WORD>(bitsPerPixel)};
  // At 8 bits a pixel this is 40 + 1024 = 1064 and the pixels start at 1078; at 24 there is no
  // table and they start at 54.
  const std::size_t infoSize = sizeof info.bmiHeader + PaletteSize(info.bmiHeader) * sizeof(Pixel);
  const std::size_t bitsOffset = kInfoStart + infoSize;
  const FileHeader header{.fileSize = static_cast<DWORD>(bitsOffset + DibSize(info.bmiHeader)),
                          .bitsOffset = static_cast<DWORD>(bitsOffset)};
  bool isStarted = false;
  return ToDibRows(pixels, info, [&](std::string_view row) {
    // The colour table is known only now.
    if (!std::exchange(isStarted, true)) {
      // Has room for the largest colour table; only the first `bitsOffset` bytes are filled and
      // written.
      char head[kInfoStart + sizeof info];
      std::memcpy(head, kSignature.data(), kSignature.size());
      std::memcpy(head + kSignature.size(), &header, sizeof header);
      std::memcpy(head + kInfoStart, &info, infoSize);
      if (!write({head, bitsOffset})) return false;
    }
    return write(row);
  });
}

}  // namespace dqv
