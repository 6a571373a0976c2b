/*
 * Turns the bytes of an image file into a picture by trying one decoder after another, and draws
 * such a picture on a device context.
 */
#include "dqv/platform/ui/picture.h"

#include <new>

#include "dqv/platform/image/bmpfile.h"
#include "dqv/platform/image/internal/giffile.h"
#include "dqv/platform/image/internal/jpegfile.h"
#include "dqv/platform/ui/internal/screen.h"

namespace dqv {
BOOL IPicture::Render(CDC* context, int x, int y) const {
  return context != nullptr && context->DrawPixels(x, y, pixels_, hasAlpha_);
}

PicturePtr MakePicture(const Pixmap& pixels, bool hasAlpha) {
  return PicturePtr(pixels ? new IPicture(pixels, hasAlpha) : nullptr);
}

PicturePtr LoadPicture(std::string_view file) try {
  // Once a GIF frame is found, no other format is tried, even if decoding it yields no pixels.
  if (const GifFrames gif = SplitGif(file, 1); !gif.frames.empty())
    return MakePicture(DecodeGifPicture(gif.frames[0], gif.screen), true);
  if (const Pixmap icon = DecodeIcon(file)) return MakePicture(icon, true);
  if (const Pixmap bitmap = DecodeBmp(file)) return MakePicture(bitmap, false);
  // Last in line, so its null pixels become the null picture that reports failure.
  return MakePicture(DecodeJpeg(file), false);
} catch (const std::bad_alloc&) {
  return nullptr;
}

}  // namespace dqv
