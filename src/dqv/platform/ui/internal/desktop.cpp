/*
 * Loads the desktop module on demand and gives access to its interface.
 */
#include "dqv/platform/ui/internal/desktop.h"

#include <cstdlib>

#include "dqv/platform/base/internal/module.h"

namespace dqv {

Desktop* TheDesktop() {
  // Never deleted, so the module stays loaded until the process ends.
  static const Module& desktopModule = *new Module("libDQvDesktop.so");
  static auto* const open = desktopModule.Find<decltype(DqvOpenDesktop)>("DqvOpenDesktop");
  return open != nullptr ? open() : nullptr;
}

Desktop* DesktopWithDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    // A variable that is set but empty does not count.
    if (!CString(std::getenv(variable)).IsEmpty()) return TheDesktop();
  }
  return nullptr;
}

}  // namespace dqv
