/*
 * Keeps the process's bitmaps in one table that maps handles to pixmaps, guarded by one mutex. The
 * free functions take that lock for each call, while CBitmap holds just a handle and reaches the
 * table through them. Creating or loading into a CBitmap makes the new entry first and hands it to
 * Attach, so a failure on the way leaves the old bitmap in place.
 */
#include "dqv/platform/ui/bitmap.h"

#include <map>
#include <new>

#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/image/bmpfile.h"
#include "dqv/platform/ui/resource.h"

namespace dqv {
namespace {

struct BitmapTable {
  Mutex mutex;
  std::map<HBITMAP, Pixmap> entries GUARDED_BY(mutex);
  std::uintptr_t lastHandle GUARDED_BY(mutex) = 0;
};

BitmapTable& Bitmaps() {
  // Never destroyed: a client's static bitmap may outlive it otherwise.
  static BitmapTable& table = []() -> BitmapTable& {
    auto* made = new BitmapTable;
    // Done before the table can be reached, and once only, as the static's initialiser runs a
    // single time.
    KeepWholeAcrossFork(made->mutex);
    return *made;
  }();
  return table;
}

}  // namespace

HBITMAP CreateBitmap(Pixmap pixels) try {
  if (!pixels) return nullptr;
  BitmapTable& table = Bitmaps();
  const MutexLock lock(table.mutex);
  // Counting starts at 1, so a null handle never matches an entry.
  auto* const handle = reinterpret_cast<HBITMAP>(++table.lastHandle);
  table.entries.emplace(handle, std::move(pixels));
  return handle;
} catch (const std::bad_alloc&) {
  return nullptr;
}

BOOL DeleteObject(HBITMAP bitmap) {
  BitmapTable& table = Bitmaps();
  const MutexLock lock(table.mutex);
  return table.entries.erase(bitmap) > 0;
}

// Returns a Pixmap by value, made under the lock; a reference into the map could dangle once
// another thread deletes the entry.
Pixmap PixelsOf(HBITMAP bitmap) {
  BitmapTable& table = Bitmaps();
  const MutexLock lock(table.mutex);
  const auto found = table.entries.find(bitmap);
  return found != table.entries.end() ? found->second : Pixmap();
}

CBitmap::~CBitmap() { DeleteObject(); }

BOOL CBitmap::Attach(HBITMAP bitmap) {
  if (!PixelsOf(bitmap)) return FALSE;
  // Attaching the handle already held must not delete it.
  if (bitmap != m_hObject) DeleteObject();
  m_hObject = bitmap;
  return TRUE;
}

HBITMAP CBitmap::Detach() { return std::exchange(m_hObject, nullptr); }

// Detach clears the member first, so a second call, or the destructor after it, finds null and
// returns FALSE. The qualifier is needed because this method hides the free function.
BOOL CBitmap::DeleteObject() { return dqv::DeleteObject(Detach()); }

BOOL CBitmap::CreateCompatibleBitmap(const CDC* /*context*/, int width, int height) {
  return Attach(CreateBitmap(Pixmap({width, height})));
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  const auto file = FindResource(nullptr, resourceId, RT_BITMAP);
  return file && Attach(CreateBitmap(DecodeBmp(*file)));
}

}  // namespace dqv
