/*
 * Splits a GIF file into frames that view its bytes, and decodes a frame into pixels on demand.
 * `SplitGif` measures each block with `BlockSize` before `ReadFrame` cuts it up, so a frame is
 * only made from a block that is whole. `DecodeGifFrame` then expands the codes to colour indices,
 * looks these up in a palette and puts the rows in order; `DecodeGifPicture` adds the placement on
 * the screen. The file's bytes must outlive the frames.
 */
#include "dqv/platform/image/internal/giffile.h"

#include <array>
#include <new>
#include <string>

#include "dqv/platform/base/internal/rawbytes.h"

namespace dqv {
namespace {

constexpr char kExtension = 0x21;
constexpr char kImage = 0x2C;
constexpr char kTrailer = 0x3B;
constexpr BYTE kGraphicControl = 0xF9;

// Packed to match the file byte for byte: these are 13 bytes, which alignment would round up to
// 14.
struct __attribute__((packed)) Header {
  char signatureAndVersion[6];
  WORD width;
  WORD height;
  BYTE flags;
  BYTE background;
  BYTE aspect;
};

struct __attribute__((packed)) ImageDescriptor {
  char separator;
  WORD left;
  WORD top;
  WORD width;
  WORD height;
  BYTE flags;
};

struct __attribute__((packed)) GraphicControl {
  char introducer;
  BYTE label;
  BYTE size;
  BYTE flags;
  WORD delay;
  BYTE transparentIndex;
};

constexpr BYTE kHasColourTable = 0x80;
constexpr BYTE kIsInterlaced = 0x40;
constexpr BYTE kHasTransparency = 0x01;

// The low three bits hold the exponent less one: flags 0x81 mean 4 colours of 3 bytes, so 12
// bytes.
std::size_t ColourTableSize(BYTE flags) { return (flags & kHasColourTable) != 0 ? 3U << ((flags & 7) + 1) : 0; }

/// Includes the chain of counted pieces that ends every block. Above the size of `rest` when the block is cut.
std::size_t BlockSize(std::string_view rest) {
  const auto image = ValueAt<ImageDescriptor>(rest, 0);
  // Starts at the first count: behind the descriptor, its table and the byte with the code width,
  // or behind an extension's two leading bytes. An extension with one piece of 4 bytes measures 2
  // + 1 + 4 + 1 = 8, the closing zero included.
  std::size_t size = rest[0] == kImage ? sizeof image + ColourTableSize(image.flags) + 1 : 2;
  while (const auto count = ValueAt<BYTE>(rest, size++)) size += count;
  return size;
}

GifFrame ReadFrame(std::string_view block, std::string_view sharedTable, const GraphicControl& control) {
  const auto image = ValueAt<ImageDescriptor>(block, 0);
  const std::string_view ownTable = block.substr(sizeof image, ColourTableSize(image.flags));
  // A zeroed control means no transparent index. The data begins with the code width, as `Expand`
  // expects.
  return {.place = {CPoint(image.left, image.top), CSize(image.width, image.height)},
          .isInterlaced = (image.flags & kIsInterlaced) != 0,
          .transparentIndex =
              (control.flags & kHasTransparency) != 0 ? std::optional(control.transparentIndex) : std::nullopt,
          .colourTable = ownTable.empty() ? sharedTable : ownTable,
          .data = block.substr(sizeof image + ownTable.size())};
}

// A code may straddle two pieces, so the counts between them have to go before the bits are read.
std::string JoinPieces(std::string_view chain) {
  std::string joined;
  for (std::size_t at = 0, count = 0; (count = ValueAt<BYTE>(chain, at)) != 0; at += 1 + count) {
    joined += chain.substr(at + 1, count);
  }
  return joined;
}

/// Undoes the LZW compression until there are at least `wanted` colour indices. Fewer when the codes end or are wrong.
std::string Expand(std::string_view data, std::size_t wanted) {
  constexpr std::size_t kMostCodes = 4096;
  const int rootBits = ValueAt<BYTE>(data, 0);
  // With more than 8 bits an index would not fit in a char.
  if (rootBits < 1 || rootBits > 8) return {};
  const std::size_t clearCode = 1U << rootBits;
  // The code between these two ends the data; it matches neither branch below and leaves the loop.
  const std::size_t firstFreeCode = clearCode + 2;
  // The four extra zeros let a whole DWORD be read at the last code. `bitCount` leaves them out,
  // so they are not decoded.
  const std::string codes = JoinPieces(data.substr(1)).append(sizeof(DWORD), '\0');
  const std::size_t bitCount = (codes.size() - sizeof(DWORD)) * 8;

  // A learnt code stands for what one earlier code gave and the index after that, so it needs only their place.
  struct Run {
    std::size_t start;
    std::size_t size;
  };
  std::vector<Run> learnt;
  std::string indices;
  // No run is longer than the codes, so this holds all that is wanted without growing.
  indices.reserve(wanted + kMostCodes);
  std::size_t width = rootBits + 1;
  for (std::size_t bit = 0; indices.size() < wanted && bit + width <= bitCount;) {
    // Codes are packed from the lowest bit up. A shift of at most 7 and a width of at most 12 stay
    // within the 32 bits read.
    const std::size_t code = ValueAt<DWORD>(codes, bit / 8) >> bit % 8 & ((1U << width) - 1);
    const std::size_t start = indices.size();
    bit += width;
    if (code == clearCode) {
      learnt.clear();
      width = rootBits + 1;
      continue;
    }
    if (code < clearCode) {
      indices += static_cast<char>(code);
    } else if (code >= firstFreeCode && code - firstFreeCode < learnt.size()) {
      // One by one, since the newest run ends in the first index written here.
      const Run run = learnt[code - firstFreeCode];
      for (std::size_t i = 0; i < run.size; ++i) indices += indices[run.start + i];
    } else {
      break;
    }
    // A full table learns nothing more until a clear code empties it.
    if (firstFreeCode + learnt.size() == kMostCodes) continue;
    // The extra index is the one that the next code writes first. With 2 root bits, code 1 gives
    // one index and learns code 6 as a run of two; if 6 follows at once, it copies the 1 and then
    // that copy, giving 1, 1, 1.
    learnt.push_back({start, indices.size() - start + 1});
    // With 2 root bits, codes start 3 bits wide and 6 is the first free one. The third run brings
    // the sum to 9, above 8, so the next code has 4 bits.
    if (firstFreeCode + learnt.size() > 1U << width) ++width;
  }
  return indices;
}

/// The rows in the order in which they are stored.
std::vector<int> RowOrder(int height, bool isInterlaced) {
  using Passes = std::vector<std::pair<int, int>>;
  std::vector<int> rows;
  // Ten interlaced rows are stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  for (const auto& [first, step] : isInterlaced ? Passes{{0, 8}, {4, 8}, {2, 4}, {1, 2}} : Passes{{0, 1}}) {
    for (int y = first; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

}  // namespace

GifFrames SplitGif(std::string_view file, std::size_t most) {
  if (!file.starts_with(kGifSignature) || file.size() < sizeof(Header))
    return {.screen = {}, .frames = {}, .isDamaged = true};
  const auto header = ValueAt<Header>(file, 0);
  const std::string_view table = file.substr(sizeof(Header), ColourTableSize(header.flags));
  // Advances by the table's real size, which is smaller than announced in a cut file, so `substr`
  // stays in range.
  std::string_view rest = file.substr(sizeof(Header) + table.size());
  GifFrames result{.screen = {header.width, header.height}, .frames = {}};
  GraphicControl control{};  // Counts for the next image only.
  while (result.frames.size() < most && !rest.starts_with(kTrailer)) {
    const bool isBlock = rest.starts_with(kImage) || rest.starts_with(kExtension);
    const std::size_t size = isBlock ? BlockSize(rest) : 0;
    // Bytes that run out before the trailer count as damage too, but the frames already taken stay
    // in the result.
    result.isDamaged = !isBlock || size > rest.size();
    if (result.isDamaged) break;

    const std::string_view block = rest.substr(0, size);
    if (block[0] == kImage) {
      result.frames.push_back(ReadFrame(block, table, std::exchange(control, {})));
    } else if (ValueAt<BYTE>(block, 1) == kGraphicControl) {
      control = ValueAt<GraphicControl>(block, 0);
    }
    rest.remove_prefix(size);
  }
  if (result.screen.cx == 0 || result.screen.cy == 0) {
    result.screen = {};
    for (const GifFrame& frame : result.frames) {
      result.screen = {std::max(result.screen.cx, frame.place.right), std::max(result.screen.cy, frame.place.bottom)};
    }
  }
  return result;
}

Pixmap DecodeGifFrame(const GifFrame& frame) try {
  const Pixmap pixels(frame.place.Size());
  const std::string indices = Expand(frame.data, pixels.Count());
  // An impossible size or a failed allocation shows up as a count of 0.
  if (pixels.Count() == 0 || indices.size() < pixels.Count()) return {};

  std::array<Pixel, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto colour = ValueAt<std::array<BYTE, 3>>(frame.colourTable, 3 * i);
    // The transparent index keeps its zero entry, and with it an opacity of 0.
    if (i != frame.transparentIndex) palette[i] = ToPixel(RGB(colour[0], colour[1], colour[2]));
  }
  auto next = indices.begin();
  for (const int y : RowOrder(pixels.Size().cy, frame.isInterlaced)) {
    std::generate_n(pixels.Row(y), pixels.Size().cx, [&] { return palette[static_cast<BYTE>(*next++)]; });
  }
  return pixels;
} catch (const std::bad_alloc&) {
  return {};
}

Pixmap DecodeGifPicture(const GifFrame& frame, CSize screen) {
  if (screen.cx <= 0 || screen.cy <= 0) return {};
  const Pixmap pixels = DecodeGifFrame(frame);
  // A frame that covers the screen exactly needs no second pixmap.
  if (!pixels || frame.place == CRect({}, screen)) return pixels;
  const Pixmap picture(screen);
  picture.Paste(pixels, frame.place.TopLeft());
  return picture;
}

}  // namespace dqv
