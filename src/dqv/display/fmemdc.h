#pragma once

#include "dqv/platform/ui/dc.h"

namespace dqv {

/// Draws without flicker: it stands in for the target, with the same coordinates, and hands over the result in one
/// transfer when it is destroyed. It must not outlive the target.
class DQV_API CFMemDC : public CDC {
 public:
  /// Covers `rect`, or else the target's clip box, and fills that with the target's background colour. It draws
  /// straight on the target when that prints, or when no buffer is wanted or can be had.
  explicit CFMemDC(CDC* target, const CRect* rect = nullptr, bool wantsBuffer = true);
  ~CFMemDC() override;

  CFMemDC* operator->() { return this; }
  operator CFMemDC*() { return this; }

 private:
  bool StartBuffering();

  CBitmap buffer_;
  CDC* target_;
  CRect rect_;
  bool isBuffering_ = false;
};

}  // namespace dqv
