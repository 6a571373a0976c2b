/*
 * Shows a message through the desktop, or writes it to the trace when there is no display or the
 * desktop does not show it.
 */
#include "dqv/platform/ui/messagebox.h"

#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/trace.h"
#include "dqv/platform/ui/internal/desktop.h"
#include "dqv/platform/ui/wnd.h"

namespace dqv {

int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type) {
  Desktop* desktop = DesktopWithDisplay();
  if (desktop != nullptr && desktop->ShowMessage(owner, text, caption, type)) return IDOK;
  WriteTrace(Formatted("\nQv_MessageBox: %s: %s ", caption, text));
  return 0;
}

int AfxMessageBox(const CString& text, UINT type) {
  // Null on a thread that has set no main window; the box then has no owner.
  const CWnd* owner = AfxGetMainWnd();
  return MessageBox(owner != nullptr ? owner->m_hWnd : nullptr, text, FileNameOf(FromNativePath(ExecutablePath())),
                    type);
}

}  // namespace dqv
