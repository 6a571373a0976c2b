#pragma once

#include <vector>

#include "dqv/display/imageprocessor.h"
#include "dqv/platform/image/dib.h"
#include "dqv/platform/ui/imagelist.h"
#include "dqv/platform/ui/picture.h"
#include "dqv/platform/ui/resource.h"

namespace dqv {

/// A bitmap that loads BMP, ICO, JPEG and GIF pictures and runs pixel processors. No display is needed.
///
/// A loader's colour shows where the picture is transparent. Missing memory is a failure like any other. `kNoColour`
/// means the object's background colour to the members, and black to the static loaders. The caller owns every handle
/// that those return or append, and any thread may call them.
class DQV_API CEnBitmap : public CBitmap {
 public:
  static constexpr COLORREF kNoColour = CLR_INVALID;
  static constexpr std::size_t kMostGifFrames = 20;

  explicit CEnBitmap(COLORREF background = RGB(255, 255, 255)) : background_(background) {}

  /// These three fail on an object that holds a bitmap.
  BOOL LoadImageA(UINT resourceId, const ResourceName& type, HINSTANCE module = nullptr, COLORREF colour = kNoColour);
  BOOL LoadImageA(const CString& path, COLORREF colour = kNoColour);
  BOOL LoadImageFromBuffer(const BYTE* bytes, int size, COLORREF colour = kNoColour);

  /// A path that has ".BMP" in it must name a BMP file; any other is judged by the file's content.
  static HBITMAP LoadImageFile(const CString& path, COLORREF colour = kNoColour);
  static HBITMAP LoadImageResource(UINT id, const ResourceName& type, HINSTANCE module = nullptr,
                                   COLORREF colour = kNoColour);
  static HBITMAP LoadImageBuffer(const BYTE* bytes, int size, COLORREF colour = kNoColour);

  /// Both append the one picture, or the frames of a GIF.
  static BOOL LoadImageFile(const CString& path, std::vector<HBITMAP>& bitmaps, COLORREF colour = kNoColour);
  static BOOL LoadImageBuffer(const BYTE* bytes, int size, std::vector<HBITMAP>& bitmaps, COLORREF colour = kNoColour);
  /// Each bitmap has the size of the animation's screen and shows one frame at its place, without those before it. A
  /// damaged file gives the frames that are whole, and FALSE when there is none. The first `kMostGifFrames` frames are
  /// given, or fewer: the frames of one load may cost two of the largest pictures, each its bitmap and the larger of
  /// its frame and its picture. The bytes are not changed.
  static BOOL LoadImageGif(const BYTE* bytes, DWORD size, std::vector<HBITMAP>& bitmaps, COLORREF colour = kNoColour);

  /// The caller releases the picture.
  static IPicture* LoadFromBuffer(const BYTE* bytes, int size);
  /// Without a buffer it sets `size`. With one it copies the resource, and fails when `size` is too small for it.
  static BOOL GetResource(const ResourceName& name, const ResourceName& type, HINSTANCE module, void* buffer,
                          int& size);

  /// The processors are not owned, and each is handed the colour. After a failure the bitmap is unchanged.
  BOOL ProcessImage(C32BitImageProcessor* processor, COLORREF colour = kNoColour);
  BOOL ProcessImage(const CArray<C32BitImageProcessor*>& processors, COLORREF colour = kNoColour);

  /// After a failure the bitmap is unchanged.
  BOOL CopyImage(HBITMAP source);
  BOOL CopyImage(const CBitmap* source);
  /// The images side by side, on black. After a failure, which an empty list is, the object holds nothing.
  BOOL Copy(HIMAGELIST images);

 protected:
  enum FileType { kBitmapFile, kIconFile, kJpegFile, kGifFile, kOtherFile };

  /// By an extension anywhere after the path's first character.
  static int GetFileType(const CString& path);
  /// Draws the picture at (x, y) on a new bitmap; a width or height of 0 is the picture's. The colour fills an area of
  /// the picture's size at the bitmap's corner.
  static HBITMAP ExtractBitmap(IPicture* picture, int x, int y, int width, int height, COLORREF colour);

  /// The caller frees the block with `delete[]`.
  RGBX* GetDIBits32() const;
  /// Describes the bitmap, or the object's own, as a block of `RGBX`. Returns its height, 0 when there is none.
  int PrepareBitmapInfo32(BITMAPINFO& info, HBITMAP bitmap = nullptr) const;
  /// `kNoColour` is white.
  static BOOL Fill(RGBX* pixels, CSize size, COLORREF colour);

  COLORREF background_;

 private:
  static HBITMAP ToBitmap(const PicturePtr& picture, COLORREF colour);
  COLORREF OrBackground(COLORREF colour) const { return colour != kNoColour ? colour : background_; }
};

}  // namespace dqv
