#pragma once

#include "dqv/platform/base/geometry.h"

namespace dqv {

struct RGBX {
  RGBX() = default;
  RGBX(COLORREF colour) : btBlue(GetBValue(colour)), btGreen(GetGValue(colour)), btRed(GetRValue(colour)) {}
  RGBX(const RGBX&) = default;
  /// Leaves the fourth byte alone.
  RGBX& operator=(const RGBX& other) {
    btBlue = other.btBlue;
    btGreen = other.btGreen;
    btRed = other.btRed;
    return *this;
  }

  BYTE btBlue = 0;
  BYTE btGreen = 0;
  BYTE btRed = 0;
  BYTE btUnused = 0;
};

/// One stage of `CEnBitmap::ProcessImage`; by default it changes nothing. In a block, the pixel (x, y) is element
/// y * width + x, and row 0 is the top.
class DQV_API C32BitImageProcessor {
 public:
  explicit C32BitImageProcessor(int option = 0) : option_(option) {}
  virtual ~C32BitImageProcessor() = default;

  /// Asked more than once for one picture.
  virtual CSize GetDestinationSize(CSize sourceSize) { return sourceSize; }
  /// The destination arrives filled with the bitmap's background colour. FALSE ends the chain.
  virtual BOOL ProcessBlock(RGBX* source, CSize sourceSize, RGBX* destination, CSize destinationSize, COLORREF colour);

 protected:
  int option_;  ///< For derived classes.
};

}  // namespace dqv
