#pragma once

#include "dqv/platform/ui/dialog.h"

namespace dqv {

/// An empty dialog that needs no resource, and that Escape does not close. Give it its size and content in
/// `OnInitDialog`.
class DQV_API CMemoryDialog : public CDialog {
 public:
  DQV_DECLARE_RUNTIME_CLASS(CMemoryDialog)

  /// The parent that counts is the one given to `CreateMemoryDlg`.
  explicit CMemoryDialog(CWnd* /*parent*/ = nullptr) {}

  void AddStyles(DWORD styles) { header_.style |= styles; }
  void RemoveStyles(DWORD styles) { header_.style &= ~styles; }
  void AddExStyles(DWORD styles) { header_.dwExtendedStyle |= styles; }
  void RemoveExStyles(DWORD styles) { header_.dwExtendedStyle &= ~styles; }

  /// With `WS_CHILD` it returns at once, with the result of `CreateIndirect`; otherwise with that of `DoModal`.
  int CreateMemoryDlg(CWnd* parent);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DLGTEMPLATE header_;
};

}  // namespace dqv
