#include "dqv/display/fbitmap.h"

#include <new>

#include "dqv/core/fsystemapi.h"
#include "dqv/display/enbitmap.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/image/bmpfile.h"
#include "dqv/platform/ui/internal/screen.h"

namespace dqv {
namespace {

int FileDepthFor(int screenDepth) {
  for (const int depth : {1, 4, 8}) {
    if (screenDepth <= depth) return depth;
  }
  return 24;
}

}  // namespace

BOOL CFBitmap::LoadBitmapA(const CString& path) {
  if (CFSystemApi::FindFile(path)) return LoadBitmapA(CEnBitmap::LoadImageFile(path));
  CFSystemApi::Trace("\n WqPublic: 缺少文件： %s"_ansi, path);
  return FALSE;
}

BOOL CFBitmap::LoadBitmapA(HBITMAP bitmap) { return Attach(bitmap) && InitBmpData(); }

BOOL CFBitmap::LoadBitmapA(int resourceId) { return LoadBitmap(resourceId) && InitBmpData(); }

BOOL CFBitmap::InitBmpData() {
  if (m_hObject == nullptr) return FALSE;
  size_ = GetSize(this);
  return TRUE;
}

BOOL CFBitmap::LoadBitmapA(CBitmap* target, const CString& path) {
  return target != nullptr && target->Attach(CEnBitmap::LoadImageFile(path));
}

CSize CFBitmap::GetSize(const CBitmap* bitmap) { return bitmap != nullptr ? bitmap->GetPixels().Size() : CSize(); }

void CFBitmap::ImagePartition(const CBitmap* source, CBitmap* cells, int columns, int rows) {
  const Pixmap pixels = source != nullptr ? source->GetPixels() : Pixmap();
  if (!pixels || cells == nullptr || columns < 1 || rows < 1) return;
  const CSize cell(pixels.Size().cx / columns, pixels.Size().cy / rows);
  for (int column = 0; column < columns; ++column) {
    for (int row = 0; row < rows; ++row) {
      cells++->Attach(CreateBitmap(pixels.Copy({CPoint(column * cell.cx, row * cell.cy), cell})));
    }
  }
}

BOOL CFBitmap::SaveImageToBmp(const CString& path, HBITMAP bitmap) try {
  const Pixmap pixels = PixelsOf(bitmap);
  if (!pixels) return FALSE;
  // Row by row, so that a picture that barely fits in memory can still be saved.
  FileReplacement file(path);
  return WriteBmp(pixels, FileDepthFor(GetScreenDepth()), [&](std::string_view bytes) { return file.Write(bytes); }) &&
         file.Commit();
} catch (const std::bad_alloc&) {
  return FALSE;
}

HBITMAP CFBitmap::CopyBitmap(HBITMAP bitmap) {
  const Pixmap pixels = PixelsOf(bitmap);
  return CreateBitmap(pixels.Copy(pixels.Bounds()));
}

}  // namespace dqv
