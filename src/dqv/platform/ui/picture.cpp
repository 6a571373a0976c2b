#include "dqv/platform/ui/picture.h"

#include "dqv/platform/ui/bmpfile.h"
#include "dqv/platform/ui/giffile.h"
#include "dqv/platform/ui/internal/desktop.h"
#include "dqv/platform/ui/internal/rawbytes.h"

namespace dqv {
namespace {

using namespace std::string_view_literals;

long ToHimetric(LONG pixels) { return (pixels * 2540L + kPixelsPerInch / 2) / kPixelsPerInch; }

// The decoders make up what a cut file lacks and call that a success, so each format is checked first.

/// An end marker must follow the picture's first scan. One in an earlier segment belongs to a thumbnail.
bool IsWholeJpeg(std::string_view file) {
  constexpr BYTE kMarker = 0xFF;
  constexpr BYTE kStartOfScan = 0xDA;
  if (!file.starts_with("\xFF\xD8")) return false;
  for (std::size_t at = 2; (at = file.find(static_cast<char>(kMarker), at)) != std::string_view::npos;) {
    const auto kind = ValueAt<BYTE>(file, ++at);
    if (kind == kStartOfScan) return file.substr(at).rfind("\xFF\xD9") != std::string_view::npos;
    if (kind != kMarker) at += 1 + (ValueAt<BYTE>(file, at + 1) << 8 | ValueAt<BYTE>(file, at + 2));
  }
  return false;
}

bool IsWholeIcon(std::string_view file) {
  // Both in the first entry of the directory.
  const std::size_t size = ValueAt<DWORD>(file, 14);
  const std::size_t offset = ValueAt<DWORD>(file, 18);
  return file.starts_with("\0\0\1\0"sv) && offset > 0 && offset + size <= file.size();
}

DecodedPicture DecodeOnDesktop(std::string_view file, const char* format) {
  Desktop* desktop = TheDesktop();
  return desktop != nullptr ? desktop->Decode(file, format) : DecodedPicture();
}

DecodedPicture Decode(std::string_view file) {
  if (IsWholeJpeg(file)) return DecodeOnDesktop(file, "jpeg");
  if (IsWholeIcon(file)) return DecodeOnDesktop(file, "ico");
  if (const GifFrames gif = SplitGif(file, 1); !gif.frames.empty()) return DecodeOnDesktop(gif.frames[0].file, "gif");
  return {.pixels = DecodeBmp(file)};
}

}  // namespace

void IPicture::get_Width(long* width) const { *width = ToHimetric(GetSize().cx); }

void IPicture::get_Height(long* height) const { *height = ToHimetric(GetSize().cy); }

BOOL IPicture::Render(CDC* context, int x, int y) const {
  return context != nullptr && context->DrawPixels(x, y, pixels_, hasAlpha_);
}

PicturePtr LoadPicture(std::string_view file) {
  const DecodedPicture picture = Decode(file);
  return PicturePtr(picture.pixels ? new IPicture(picture.pixels, picture.hasAlpha) : nullptr);
}

}  // namespace dqv
