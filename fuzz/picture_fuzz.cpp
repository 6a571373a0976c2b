/*
 * Decodes the input as a picture and checks the number and the handles of the bitmaps.
 */
#include "dqv/display/enbitmap.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  std::vector<HBITMAP> bitmaps;
  const auto* bytes = reinterpret_cast<const BYTE*>(input.data());
  const bool loaded = CEnBitmap::LoadImageBuffer(bytes, static_cast<int>(input.size()), bitmaps, RGB(1, 2, 3));
  // A failed load must leave no bitmap for the caller to delete.
  Check(bitmaps.size() <= (loaded ? CEnBitmap::kMostGifFrames : 0));
  for (HBITMAP bitmap : bitmaps) Check(DeleteObject(bitmap));
}
