#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "dqv/platform/ui/dc.h"

namespace dqv {

/// A decoded picture. Its one owner ends it with `Release`.
class DQV_API IPicture {
 public:
  IPicture(Pixmap pixels, bool hasAlpha) : pixels_(std::move(pixels)), hasAlpha_(hasAlpha) {}
  void Release() { delete this; }

  CSize GetSize() const { return pixels_.Size(); }

  /// Upright and at its own size in pixels; what is transparent is not drawn.
  BOOL Render(CDC* context, int x, int y) const;

  bool HasAlpha() const { return hasAlpha_; }
  /// Its own pixels, not a copy.
  const Pixmap& GetPixels() const { return pixels_; }

 private:
  ~IPicture() = default;

  Pixmap pixels_;
  bool hasAlpha_;
};

struct PictureReleaser {
  void operator()(IPicture* picture) const { picture->Release(); }
};
using PicturePtr = std::unique_ptr<IPicture, PictureReleaser>;

/// Null for null pixels.
DQV_API PicturePtr MakePicture(const Pixmap& pixels, bool hasAlpha);

/// The first picture in the bytes of a BMP, ICO, JPEG or GIF file; a GIF's has the size of its screen. Null for
/// anything else, for one that is cut, damaged or larger than `Pixmap::kMostPixels`, and when the memory is missing.
/// Any thread may call, and no display is needed.
DQV_API PicturePtr LoadPicture(std::string_view file);

}  // namespace dqv
