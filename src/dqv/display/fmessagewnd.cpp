#include "dqv/display/fmessagewnd.h"

namespace dqv {

const CRuntimeClass CFMessageWnd::classCFMessageWnd = {"CFMessageWnd", &classCStatic};

void CFMessageWnd::Create(CWnd* parent, IFMessageWndMsg* callback) {
  constexpr UINT kNoControlId = 0xFFFF;
  callback_ = nullptr;
  CStatic::Create("", WS_CHILD, {}, parent, kNoControlId);
  callback_ = callback;
}

LRESULT CFMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND handle = m_hWnd;
  if (callback_ != nullptr) callback_->IFMessageWndMsg_WindowProc(message, wParam, lParam);
  return IsWindow(handle) ? CWnd::WindowProc(message, wParam, lParam) : 0;
}

void CFMessageWnd::OnTimer(UINT id) {
  HWND handle = m_hWnd;
  if (callback_ != nullptr) callback_->IFMessageWndMsg_OnTimer(id);
  if (IsWindow(handle)) CWnd::OnTimer(id);
}

}  // namespace dqv
