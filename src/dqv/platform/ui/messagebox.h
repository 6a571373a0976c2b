#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

/// Shows the text with an OK button and returns `IDOK` once it is closed. Any thread may call, and its messages and
/// timers are delivered meanwhile. Without a display the text is traced instead and the result is 0.
DQV_API int MessageBox(HWND owner, const CString& text, const CString& caption, UINT type = MB_OK);

/// The same over the main window, with the program's name as the caption.
DQV_API int AfxMessageBox(const CString& text, UINT type = MB_OK | MB_ICONEXCLAMATION);

}  // namespace dqv
