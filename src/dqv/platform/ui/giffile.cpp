#include "dqv/platform/ui/giffile.h"

#include <utility>

#include "dqv/platform/ui/internal/rawbytes.h"

namespace dqv {
namespace {

constexpr char kExtension = 0x21;
constexpr char kImage = 0x2C;
constexpr char kTrailer = 0x3B;
constexpr BYTE kGraphicControl = 0xF9;

// The file's header: signature and version, width and height, flags, and two more bytes.
constexpr std::size_t kScreenSizeAt = 6;
constexpr std::size_t kScreenFlagsAt = 10;
constexpr std::size_t kHeaderSize = 13;

// An image's descriptor: separator, left and top, width and height, flags.
constexpr std::size_t kCornerAt = 1;
constexpr std::size_t kImageSizeAt = 5;
constexpr std::size_t kImageFlagsAt = 9;
constexpr std::size_t kDescriptorSize = 10;

constexpr std::size_t kPairSize = 2 * sizeof(WORD);

std::size_t ColourTableSize(BYTE flags) { return (flags & 0x80) != 0 ? 3U << ((flags & 7) + 1) : 0; }

/// Includes the chain of counted pieces that ends every block. Above the size of `rest` when the block is cut.
std::size_t BlockSize(std::string_view rest) {
  std::size_t size = rest[0] == kImage ? kDescriptorSize + ColourTableSize(ValueAt<BYTE>(rest, kImageFlagsAt)) + 1 : 2;
  while (const auto count = ValueAt<BYTE>(rest, size++)) size += count;
  return size;
}

GifFrame MakeFrame(std::string_view header, std::string_view control, std::string_view image) {
  std::string file(header);
  file.replace(kScreenSizeAt, kPairSize, image.substr(kImageSizeAt, kPairSize));
  file.append(control).append(1, kImage).append(kPairSize, '\0').append(image.substr(kImageSizeAt)).append(1, kTrailer);
  return {{ValueAt<WORD>(image, kCornerAt), ValueAt<WORD>(image, kCornerAt + sizeof(WORD))}, std::move(file)};
}

}  // namespace

GifFrames SplitGif(std::string_view file, std::size_t most) {
  GifFrames result;
  const std::string_view header = file.substr(0, kHeaderSize + ColourTableSize(ValueAt<BYTE>(file, kScreenFlagsAt)));
  std::string_view rest = file.starts_with(kGifSignature) ? file.substr(header.size()) : "";
  std::string_view control;  // Holds the transparent colour of the next image.
  while (result.frames.size() < most && !rest.starts_with(kTrailer)) {
    const bool isBlock = rest.starts_with(kImage) || rest.starts_with(kExtension);
    const std::size_t size = isBlock ? BlockSize(rest) : 0;
    result.isDamaged = !isBlock || size > rest.size();
    if (result.isDamaged) break;

    const std::string_view block = rest.substr(0, size);
    if (block[0] == kImage) {
      result.frames.push_back(MakeFrame(header, std::exchange(control, {}), block));
    } else if (ValueAt<BYTE>(block, 1) == kGraphicControl) {
      control = block;
    }
    rest.remove_prefix(size);
  }
  return result;
}

}  // namespace dqv
