#include "dqv/display/fmemdc.h"

namespace dqv {

CFMemDC::CFMemDC(CDC* target, const CRect* rect, bool wantsBuffer) : target_(target) {
  if (target == nullptr) return;
  if (rect != nullptr) {
    rect_ = *rect;
  } else {
    target->GetClipBox(&rect_);
  }
  isBuffering_ = wantsBuffer && !target->IsPrinting() && StartBuffering();
  if (!isBuffering_) {
    Attach(target->m_hDC);
    m_bPrinting = target->m_bPrinting;
  }
  FillSolidRect(rect_, target->GetBkColor());
}

CFMemDC::~CFMemDC() {
  if (isBuffering_) {
    target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), this, rect_.left, rect_.top, SRCCOPY);
  } else {
    Detach();
  }
}

bool CFMemDC::StartBuffering() {
  CRect area = rect_;
  target_->LPtoDP(&area);
  area.NormalizeRect();
  if (!buffer_.CreateCompatibleBitmap(target_, area.Width(), area.Height())) return false;
  CreateCompatibleDC(target_);
  SelectObject(&buffer_);

  SetMapMode(target_->GetMapMode());
  SetWindowExt(target_->GetWindowExt().cx, target_->GetWindowExt().cy);
  SetViewportExt(target_->GetViewportExt().cx, target_->GetViewportExt().cy);
  // Back in logical units, the first corner is the one at the buffer's top left, whichever way the axes run.
  target_->DPtoLP(&area);
  rect_ = area;
  SetWindowOrg(rect_.left, rect_.top);
  return true;
}

}  // namespace dqv
