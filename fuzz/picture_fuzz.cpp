#include <algorithm>

#include "dqv/display/enbitmap.h"
#include "dqv/platform/ui/giffile.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  // Twenty frames of the largest size are sound, but more than the fuzzer's memory limit.
  const auto isLarge = [](const GifFrame& frame) { return frame.place.Width() > 1000 || frame.place.Height() > 1000; };
  if (std::ranges::any_of(SplitGif(input, CEnBitmap::kMostGifFrames).frames, isLarge)) return;

  std::vector<HBITMAP> bitmaps;
  const auto* bytes = reinterpret_cast<const BYTE*>(input.data());
  const bool loaded = CEnBitmap::LoadImageBuffer(bytes, static_cast<int>(input.size()), bitmaps, RGB(1, 2, 3));
  Check(bitmaps.size() <= (loaded ? CEnBitmap::kMostGifFrames : 0));
  for (HBITMAP bitmap : bitmaps) Check(DeleteObject(bitmap));
}
