/*
 * Checks that a decoded picture, once saved with 24 bits, decodes and saves to the same bytes.
 */
#include "dqv/platform/image/bmpfile.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  const Pixmap pixels = DecodeBmp(input);
  if (!pixels) return;
  const std::string saved = EncodeBmp(pixels, 24);
  Check(!saved.empty() && EncodeBmp(DecodeBmp(saved), 24) == saved);
}
