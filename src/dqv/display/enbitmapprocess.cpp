#include <cstdlib>
#include <new>

#include "dqv/display/enbitmap.h"
#include "dqv/display/internal/pixelblock.h"

namespace dqv {
namespace {

/// Zeroed, since a fill sets only three bytes of a pixel. Large blocks come zeroed from the system, so that costs no
/// pass over them. Null when the memory is missing.
std::shared_ptr<Pixel> NewBlock(std::size_t count) {
  return {static_cast<Pixel*>(std::calloc(count, sizeof(Pixel))), std::free};
}

RGBX* AsRgbx(Pixel* pixels) { return reinterpret_cast<RGBX*>(pixels); }

bool IsUsable(CSize size) { return size.cx > 0 && size.cy > 0 && Pixmap::IsPossible(size); }

BITMAPINFOHEADER DescribeBlock(CSize size) {
  return {.biWidth = size.cx,
          .biHeight = -size.cy,
          .biBitCount = 32,
          .biSizeImage = static_cast<DWORD>(PixelCount(size) * sizeof(RGBX))};
}

/// The pixels of the largest picture in the chain; 0 when a stage is null or asks for an impossible one.
std::size_t LargestCount(const CArray<C32BitImageProcessor*>& processors, CSize size) {
  std::size_t largest = PixelCount(size);
  for (C32BitImageProcessor* processor : processors) {
    if (processor == nullptr || !IsUsable(size = processor->GetDestinationSize(size))) return 0;
    largest = std::max(largest, PixelCount(size));
  }
  return largest;
}

}  // namespace

BOOL CEnBitmap::ProcessImage(C32BitImageProcessor* processor, COLORREF colour) {
  return ProcessImage(CArray<C32BitImageProcessor*>{processor}, colour);
}

BOOL CEnBitmap::ProcessImage(const CArray<C32BitImageProcessor*>& processors, COLORREF colour) {
  Pixmap picture = GetPixels();
  if (!picture || processors.IsEmpty()) return static_cast<bool>(picture);
  const std::size_t room = LargestCount(processors, picture.Size());
  const std::shared_ptr<Pixel> source = NewBlock(room);
  const std::shared_ptr<Pixel> destination = NewBlock(room);
  if (room == 0 || !source || !destination) return FALSE;

  for (C32BitImageProcessor* processor : processors) {
    // Nothing binds a processor to its first answer.
    const CSize size = processor->GetDestinationSize(picture.Size());
    if (!IsUsable(size) || PixelCount(size) > room) return FALSE;
    std::copy_n(picture.Row(0), picture.Count(), source.get());
    Fill(AsRgbx(destination.get()), size, background_);
    if (!processor->ProcessBlock(AsRgbx(source.get()), picture.Size(), AsRgbx(destination.get()), size, colour))
      return FALSE;
    picture = Pixmap(size, destination);
  }
  // The block itself becomes the bitmap, unless that would keep memory for nothing.
  return Attach(CreateBitmap(picture.Count() == room ? picture : picture.Copy(picture.Bounds())));
}

BOOL CEnBitmap::CopyImage(HBITMAP source) {
  const Pixmap pixels = PixelsOf(source);
  return IsUsable(pixels.Size()) && Attach(CreateBitmap(pixels.Copy(pixels.Bounds())));
}

BOOL CEnBitmap::CopyImage(const CBitmap* source) { return source != nullptr && CopyImage(source->GetSafeHandle()); }

BOOL CEnBitmap::Copy(HIMAGELIST images) {
  DeleteObject();
  const int count = images != nullptr ? images->GetImageCount() : 0;
  if (count == 0) return FALSE;
  const CSize size = images->GetIconSize();
  CDC context;
  context.CreateCompatibleDC(nullptr);
  if (size.cx > Pixmap::kMostPixels / count || !CreateCompatibleBitmap(&context, size.cx * count, size.cy))
    return FALSE;
  context.SelectObject(this);
  for (int index = 0; index < count; ++index) images->Draw(&context, index, {index * size.cx, 0});
  return TRUE;
}

RGBX* CEnBitmap::GetDIBits32() const {
  BITMAPINFO info;
  if (PrepareBitmapInfo32(info) == 0) return nullptr;
  std::unique_ptr<RGBX[]> block(new (std::nothrow) RGBX[GetPixels().Count()]);
  return ToDib(GetPixels(), info, block.get()) ? block.release() : nullptr;
}

int CEnBitmap::PrepareBitmapInfo32(BITMAPINFO& info, HBITMAP bitmap) const {
  const CSize size = PixelsOf(bitmap != nullptr ? bitmap : m_hObject).Size();
  info.bmiHeader = DescribeBlock(size);
  return size.cy;
}

BOOL CEnBitmap::Fill(RGBX* pixels, CSize size, COLORREF colour) {
  if (pixels == nullptr || size.cx < 0 || size.cy < 0) return FALSE;
  const std::size_t count = PixelCount(size);
  if (colour == kNoColour || colour == RGB(255, 255, 255) || colour == 0) {
    std::memset(static_cast<void*>(pixels), colour == 0 ? 0 : 0xFF, count * sizeof(RGBX));
  } else if (count > 0) {
    pixels[0] = colour;
    for (std::size_t done = 1; done < count; done *= 2) CopyPixels(pixels, std::min(done, count - done), pixels + done);
  }
  return TRUE;
}

}  // namespace dqv
