#include "dqv/platform/ui/bmpfile.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  const Pixmap pixels = DecodeBmp(input);
  // A few bytes of run lengths can describe a large picture, which would only slow the search down.
  if (!pixels || pixels.Count() > 1 << 14) return;
  const std::string saved = EncodeBmp(pixels, 24);
  Check(!saved.empty() && EncodeBmp(DecodeBmp(saved), 24) == saved);
}
