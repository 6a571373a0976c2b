#include <new>

#include "dqv/display/enbitmap.h"
#include "dqv/display/internal/pixelblock.h"

namespace dqv {
namespace {

using Block = std::unique_ptr<RGBX[]>;

Block NewBlock(std::size_t count) { return Block(new (std::nothrow) RGBX[count]); }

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

/// The first pixels of `block` as a picture: the block itself, unless that would keep memory for nothing.
Pixmap StartOf(const Pixmap& block, CSize size) {
  const Pixmap start(size, {std::make_shared<Pixmap>(block), block.Row(0)});
  return start.Count() == block.Count() ? start : start.Copy(start.Bounds());
}

}  // namespace

BOOL CEnBitmap::ProcessImage(C32BitImageProcessor* processor, COLORREF colour) {
  return ProcessImage(CArray<C32BitImageProcessor*>{processor}, colour);
}

BOOL CEnBitmap::ProcessImage(const CArray<C32BitImageProcessor*>& processors, COLORREF colour) {
  if (!GetPixels() || processors.IsEmpty()) return static_cast<bool>(GetPixels());
  CSize size = GetPixels().Size();
  const std::size_t destinationRoom = LargestCount(processors, size);
  std::size_t sourceRoom = PixelCount(size);
  Block source(destinationRoom > 0 ? GetDIBits32() : nullptr);
  const Pixmap result({static_cast<LONG>(destinationRoom), 1});
  auto* const destination = reinterpret_cast<RGBX*>(result.Row(0));
  if (!source || !result) return FALSE;

  for (int stage = 0; stage < processors.GetSize(); ++stage) {
    if (PixelCount(size) > sourceRoom) source = NewBlock(sourceRoom = PixelCount(size));
    if (!source) return FALSE;
    if (stage > 0) CopyPixels(destination, PixelCount(size), source.get());
    // Nothing binds a processor to its first answer.
    const CSize sourceSize = std::exchange(size, processors[stage]->GetDestinationSize(size));
    if (!IsUsable(size) || PixelCount(size) > destinationRoom) return FALSE;
    Fill(destination, size, background_);
    if (!processors[stage]->ProcessBlock(source.get(), sourceSize, destination, size, colour)) return FALSE;
  }
  return Attach(CreateBitmap(StartOf(result, size)));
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
  Block block = NewBlock(GetPixels().Count());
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
