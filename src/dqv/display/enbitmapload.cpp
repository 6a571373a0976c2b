#include <climits>
#include <new>

#include "dqv/display/enbitmap.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/image/bmpfile.h"
#include "dqv/platform/image/internal/giffile.h"

namespace dqv {
namespace {

std::string_view View(const BYTE* bytes, std::int64_t size) {
  if (bytes == nullptr || size < 0) return {};
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

/// The pixels that the frames of one GIF may cost together, each its bitmap and the larger of its frame and its
/// picture: twice the largest picture, which must still load. So a load never holds more than 512 MiB and decodes no
/// more than that, and twenty frames of full HD cost 80 Mi.
constexpr std::int64_t kMostPixelsInALoad = 2 * Pixmap::kMostPixels;

std::int64_t Area(CSize size) { return std::int64_t{size.cx} * size.cy; }

BOOL Append(HBITMAP bitmap, std::vector<HBITMAP>& bitmaps) {
  if (bitmap == nullptr) return FALSE;
  try {
    bitmaps.push_back(bitmap);
  } catch (const std::bad_alloc&) {
    DeleteObject(bitmap);
    return FALSE;
  }
  return TRUE;
}

/// A loader reports missing memory as it reports any other failure: with null or FALSE.
template <class Load>
auto Guarded(Load load) -> decltype(load()) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace

BOOL CEnBitmap::LoadImageA(UINT resourceId, const ResourceName& type, HINSTANCE module, COLORREF colour) {
  return m_hObject == nullptr && Attach(LoadImageResource(resourceId, type, module, OrBackground(colour)));
}

BOOL CEnBitmap::LoadImageA(const CString& path, COLORREF colour) {
  return m_hObject == nullptr && Attach(LoadImageFile(path, OrBackground(colour)));
}

BOOL CEnBitmap::LoadImageFromBuffer(const BYTE* bytes, int size, COLORREF colour) {
  return m_hObject == nullptr && Attach(LoadImageBuffer(bytes, size, OrBackground(colour)));
}

HBITMAP CEnBitmap::LoadImageFile(const CString& path, COLORREF colour) {
  return Guarded([&] {
    const std::string file = ReadWholeFile(path).value_or("");
    return GetFileType(path) == kBitmapFile ? CreateBitmap(DecodeBmp(file)) : ToBitmap(LoadPicture(file), colour);
  });
}

HBITMAP CEnBitmap::LoadImageResource(UINT id, const ResourceName& type, HINSTANCE module, COLORREF colour) {
  return Guarded([&] {
    const auto file = FindResource(module, id, type);
    return file ? ToBitmap(LoadPicture(*file), colour) : nullptr;
  });
}

HBITMAP CEnBitmap::LoadImageBuffer(const BYTE* bytes, int size, COLORREF colour) {
  return Guarded([&] { return ToBitmap(LoadPicture(View(bytes, size)), colour); });
}

BOOL CEnBitmap::LoadImageFile(const CString& path, std::vector<HBITMAP>& bitmaps, COLORREF colour) {
  if (GetFileType(path) != kGifFile) return Append(LoadImageFile(path, colour), bitmaps);
  return Guarded([&] {
    const std::string file = ReadWholeFile(path).value_or("");
    return LoadImageGif(reinterpret_cast<const BYTE*>(file.data()), static_cast<DWORD>(file.size()), bitmaps, colour);
  });
}

BOOL CEnBitmap::LoadImageBuffer(const BYTE* bytes, int size, std::vector<HBITMAP>& bitmaps, COLORREF colour) {
  if (View(bytes, size).starts_with(kGifSignature)) return LoadImageGif(bytes, size, bitmaps, colour);
  return Append(LoadImageBuffer(bytes, size, colour), bitmaps);
}

BOOL CEnBitmap::LoadImageGif(const BYTE* bytes, DWORD size, std::vector<HBITMAP>& bitmaps, COLORREF colour) {
  return Guarded([&] {
    const GifFrames gif = SplitGif(View(bytes, size), kMostGifFrames);
    if (gif.frames.empty()) return !gif.isDamaged;
    const std::int64_t screen = Area(gif.screen);
    std::int64_t cost = 0;
    bool isAppended = false;
    for (const GifFrame& frame : gif.frames) {
      cost += screen + std::max(screen, Area(frame.place.Size()));
      if (cost > kMostPixelsInALoad) break;
      const PicturePtr picture = MakePicture(DecodeGifPicture(frame, gif.screen), true);
      if (Append(ExtractBitmap(picture.get(), 0, 0, 0, 0, colour), bitmaps)) isAppended = true;
    }
    return isAppended;
  });
}

IPicture* CEnBitmap::LoadFromBuffer(const BYTE* bytes, int size) { return LoadPicture(View(bytes, size)).release(); }

BOOL CEnBitmap::GetResource(const ResourceName& name, const ResourceName& type, HINSTANCE module, void* buffer,
                            int& size) {
  const auto bytes = FindResource(module, name, type);
  if (!bytes || std::cmp_greater(bytes->size(), buffer != nullptr ? size : INT_MAX)) return FALSE;
  if (buffer != nullptr) {
    bytes->copy(static_cast<char*>(buffer), bytes->size());
  } else {
    size = static_cast<int>(bytes->size());
  }
  return TRUE;
}

int CEnBitmap::GetFileType(const CString& path) {
  constexpr std::pair<const char*, FileType> kExtensions[] = {
      {".BMP", kBitmapFile}, {".ICO", kIconFile}, {".JPG", kJpegFile}, {".JPEG", kJpegFile}, {".GIF", kGifFile}};
  const CString upper = ToUpper(path);
  for (const auto& [extension, type] : kExtensions) {
    if (upper.Find(extension, 1) > 0) return type;
  }
  return kOtherFile;
}

HBITMAP CEnBitmap::ExtractBitmap(IPicture* picture, int x, int y, int width, int height, COLORREF colour) {
  if (picture == nullptr) return nullptr;
  const CSize size = picture->GetSize();
  CDC context;
  CBitmap bitmap;
  context.CreateCompatibleDC(nullptr);
  if (!bitmap.CreateCompatibleBitmap(&context, width != 0 ? width : size.cx, height != 0 ? height : size.cy)) {
    return nullptr;
  }
  context.SelectObject(&bitmap);
  if (colour != kNoColour) context.FillSolidRect({{}, size}, colour);
  picture->Render(&context, x, y);
  return bitmap.Detach();
}

HBITMAP CEnBitmap::ToBitmap(const PicturePtr& picture, COLORREF colour) {
  // An opaque picture hides the colour, and nobody else holds this one, so its pixels can become the bitmap.
  if (picture && !picture->HasAlpha()) return CreateBitmap(picture->GetPixels());
  return ExtractBitmap(picture.get(), 0, 0, 0, 0, colour);
}

}  // namespace dqv
