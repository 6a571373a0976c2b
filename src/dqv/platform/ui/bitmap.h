#pragma once

#include "dqv/platform/image/pixmap.h"

namespace dqv {

class CDC;

/// Names a bitmap: 32-bit pixels in memory, which need no display. A handle is never reused, so a stale one fails like
/// a null one. Any thread may make, find and delete bitmaps; the pixels of one have no lock.
using HBITMAP = struct BitmapHandle*;

/// The caller owns the result. Null for a null pixmap, and when the memory is missing.
DQV_API HBITMAP CreateBitmap(Pixmap pixels);
DQV_API BOOL DeleteObject(HBITMAP bitmap);
/// The bitmap's own pixels, not a copy. Null when there is no such bitmap.
DQV_API Pixmap PixelsOf(HBITMAP bitmap);

/// Owns one bitmap or none.
class DQV_API CBitmap {
 public:
  CBitmap() = default;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;
  virtual ~CBitmap();

  /// Takes the bitmap over and deletes the one held before. FALSE, and nothing changes, when there is no such bitmap.
  BOOL Attach(HBITMAP bitmap);
  HBITMAP Detach();
  BOOL DeleteObject();

  /// Both replace the bitmap when they succeed. A new one is black; all have one format, so the context may be null.
  BOOL CreateCompatibleBitmap(const CDC* context, int width, int height);
  /// From the application's `RT_BITMAP` resource, which holds a BMP file.
  BOOL LoadBitmap(UINT resourceId);

  HBITMAP GetSafeHandle() const { return m_hObject; }
  operator HBITMAP() const { return m_hObject; }
  Pixmap GetPixels() const { return PixelsOf(m_hObject); }

  HBITMAP m_hObject = nullptr;
};

}  // namespace dqv
