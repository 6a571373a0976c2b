#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/ui/bitmap.h"

namespace dqv {

/// A bitmap that remembers the size at which it was loaded. A load replaces the bitmap held before; one that fails
/// changes nothing.
class DQV_API CFBitmap : public CBitmap {
 public:
  /// Any picture that `CEnBitmap` reads, on black. A missing file is traced.
  BOOL LoadBitmapA(const CString& path);
  /// Takes the bitmap over.
  BOOL LoadBitmapA(HBITMAP bitmap);
  BOOL LoadBitmapA(int resourceId);
  CSize GetSize() const { return size_; }

  static BOOL LoadBitmapA(CBitmap* target, const CString& path);
  static CSize GetSize(const CBitmap* bitmap);

  /// Cuts the source into equal cells and drops the remainder. `cells` must have room for them all, and is filled
  /// column by column. A count below 1 does nothing.
  static void ImagePartition(const CBitmap* source, CBitmap* cells, int columns, int rows);
  /// With 24 bits a pixel, or with a palette on a screen of 8 or fewer, written a row at a time, so that it needs no
  /// memory beside the bitmap's own. After a failure an earlier file is unchanged.
  static BOOL SaveImageToBmp(const CString& path, HBITMAP bitmap);
  /// The caller owns the copy, which has no pixels when there is no such bitmap.
  static HBITMAP CopyBitmap(HBITMAP bitmap);

 private:
  BOOL InitBmpData();

  CSize size_;
};

}  // namespace dqv
