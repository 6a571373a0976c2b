/*
 * Passes the request to the desktop, or returns an empty path without a display.
 */
#include "dqv/platform/ui/internal/chooser.h"

#include "dqv/platform/ui/internal/desktop.h"

namespace dqv {

CString ChoosePath(const ChooserRequest& request) {
  Desktop* desktop = DesktopWithDisplay();
  return desktop != nullptr ? desktop->Choose(request) : CString();
}

}  // namespace dqv
