#include "dqv/display/imageprocessor.h"

#include "dqv/display/internal/pixelblock.h"

namespace dqv {

BOOL C32BitImageProcessor::ProcessBlock(RGBX* source, CSize sourceSize, RGBX* destination, CSize destinationSize,
                                        COLORREF /*colour*/) {
  // A derived class may have changed the size and nothing else.
  CopyPixels(source, std::min(PixelCount(sourceSize), PixelCount(destinationSize)), destination);
  return TRUE;
}

}  // namespace dqv
