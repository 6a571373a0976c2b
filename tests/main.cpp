#include "testing.h"

// The desktop's libraries are built without the sanitizers, which therefore see neither their locks nor the pointers
// that they disguise.
extern "C" DQV_API const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
extern "C" DQV_API const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so\ncalled_from_lib:libQt6DBus.so\ncalled_from_lib:libQt6Gui.so\n"
         "called_from_lib:libQt6Widgets.so\ncalled_from_lib:libQt6XcbQpa.so\ncalled_from_lib:libglib-2.0.so\n"
         "called_from_lib:libdbus-1.so\ncalled_from_lib:libxcb.so\nmutex:libX11.so\n";
}

// The sanitizer guesses the size of a loaded module's thread-local block from its address, and when it guesses wrong
// its leak check crashes. Without the guess it still scans those blocks, as the allocations that they are.
extern "C" DQV_API const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// A test forks a process that has threads, and its child starts threads of its own.
extern "C" DQV_API const char* __tsan_default_options() { return "die_after_fork=0"; }

int main(int argc, char** argv) {
  // No test may open a window on the developer's screen.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(variable);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
