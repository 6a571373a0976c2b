#include "testing.h"

int main(int argc, char** argv) {
  // No test may open a window on the developer's screen.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(variable);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
