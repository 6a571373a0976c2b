// The members of CWnd that concern the screen.

#include "dqv/platform/ui/internal/desktop.h"
#include "dqv/platform/ui/internal/threadqueue.h"
#include "dqv/platform/ui/wnd.h"

namespace dqv {

CRect CWnd::Placement() const { return surface_ ? surface_->Rect().value_or(rect_) : rect_; }

void CWnd::GetWindowRect(CRect* rect) const {
  *rect = Placement();
  if (const CWnd* parent = IsChild() ? GetParent() : nullptr) {
    CRect outer;
    parent->GetWindowRect(&outer);
    *rect = {{outer.left + rect->left, outer.top + rect->top}, rect->Size()};
  }
}

BOOL CWnd::MoveWindow(const CRect& rect) {
  if (m_hWnd == nullptr) return FALSE;
  const bool isResized = rect.Size() != Placement().Size();
  rect_ = rect;
  if (surface_) surface_->Move(rect);
  if (isResized) SendMessage(WM_SIZE, 0, MAKELPARAM(rect.Width(), rect.Height()));
  return TRUE;
}

void CWnd::ShowWindow(int command) {
  if (m_hWnd == nullptr) return;
  style_ = command == SW_HIDE ? style_ & ~WS_VISIBLE : style_ | WS_VISIBLE;
  UpdateSurface();
}

BOOL CWnd::IsWindowVisible() const {
  if (!surface_ || (style_ & WS_VISIBLE) == 0) return FALSE;
  return !IsChild() || (GetParent() != nullptr && GetParent()->IsWindowVisible());
}

QWidget* CWnd::GetWidget() const { return surface_ ? surface_->Widget() : nullptr; }

void CWnd::UpdateSurface() {
  const bool isWanted = (style_ & WS_VISIBLE) != 0;
  if (isWanted && !surface_) CreateSurface();
  if (!surface_) return;
  for (HWND handle : ThreadQueue::ChildrenOf(m_hWnd)) {
    if (CWnd* child = FromHandle(handle); child != nullptr && child->IsChild()) child->UpdateSurface();
  }
  surface_->SetVisible(isWanted);
}

void CWnd::CreateSurface() {
  if (IsChild() && (GetParent() == nullptr || !GetParent()->surface_)) return;
  Desktop* desktop = DesktopWithDisplay();
  if (desktop == nullptr) return;

  using Kind = SurfaceRequest::Kind;
  const Kind ownKind = isModal_ ? Kind::ModalWindow : Kind::Window;
  surface_ = desktop->CreateSurface({.kind = IsChild() ? Kind::Child : ownKind,
                                     .window = m_hWnd,
                                     .parent = parent_,
                                     .title = text_,
                                     .rect = rect_,
                                     .hasFrame = (style_ & WS_POPUP) == 0 || (style_ & WS_CAPTION) != 0,
                                     .isTopmost = (exStyle_ & WS_EX_TOPMOST) != 0});
  if (surface_ && pixels_) surface_->Present(pixels_, pixels_.Bounds());
}

Pixmap CWnd::ClientPixels() {
  const CSize size = Placement().Size();
  if (pixels_ && pixels_.Size() == size) return pixels_;
  const Pixmap resized(size);
  resized.Fill(resized.Bounds(), kWindowColour);
  resized.Paste(pixels_, {});
  return pixels_ = resized;
}

}  // namespace dqv
