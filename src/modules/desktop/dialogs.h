/*
 * Lets the calling thread wait for a modal message box or file chooser.
 */
#pragma once

#include "dqv/platform/ui/internal/chooser.h"

namespace dqv {

bool RunMessageBox(HWND owner, const CString& text, const CString& caption, UINT type);
CString RunChooser(const ChooserRequest& request);

}  // namespace dqv
