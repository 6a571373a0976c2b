/*
 * Checks screens, windows, dialogs and monitors in a process without a display, with a display
 * that vanishes, and on a virtual screen split into two monitors. The tests without a display
 * bring the process into different states and then call one shared list of expected failures.
 * Tests in which the process itself must end run that part in a child and judge it by its exit
 * status. The monitor tests compare rectangles and look for coloured pixels on the virtual screen.
 */
#include <fcntl.h>

#include <clocale>
#include <fstream>

#include "dqv/core/fsystemapi.h"
#include "dqv/display/fscreendata.h"
#include "dqv/display/internal/monitors.h"
#include "dqv/display/memorydialog.h"
#include "dqv/platform/base/internal/module.h"
#include "pictures.h"
#include "support/virtualdisplay.h"

namespace dqv {
namespace {

// Each call must come back with its failure value instead of blocking or crashing. The message box
// also leaves its text in the trace, so that the message is not lost.
void ExpectNoDisplay() {
  const test::TraceCapture trace;
  EXPECT_EQ(AfxMessageBox("提示文字"_ansi), 0);
  EXPECT_THAT(trace.Text(), HasSubstr("提示文字"));
  EXPECT_EQ(CFScreenData::GetScreenCount(), 0);
  EXPECT_EQ(CFScreenData::GetScreenRect(0, TRUE), CRect());
  EXPECT_EQ(CFSystemApi::SetDir("", nullptr, ""), "");
  // A recognisable value, to show that a failed choice leaves the caller's path alone.
  CString path = "as before";
  EXPECT_EQ(CFSystemApi::ChooseFile("", {"avi"}, "", nullptr, path, TRUE), 0);
  EXPECT_EQ(path, "as before");

  CWnd parent;
  // Creating a window succeeds even here; it just does not become visible, and can still serve as
  // a parent.
  EXPECT_TRUE(parent.Create("", WS_VISIBLE));
  EXPECT_FALSE(parent.IsWindowVisible());
  CMemoryDialog dialog;
  // The failure value depends on the style: -1 as it is, and 0 once the dialog is a visible child.
  EXPECT_EQ(dialog.CreateMemoryDlg(&parent), -1);
  dialog.AddStyles(WS_CHILD | WS_VISIBLE);
  EXPECT_FALSE(dialog.CreateMemoryDlg(&parent));
}

// Linux lists the files mapped into the process in this file, so a loaded library shows up by its
// name.
bool IsQtLoaded() {
  std::ostringstream maps;
  maps << std::ifstream("/proc/self/maps").rdbuf();
  return maps.str().find("libQt6") != std::string::npos;
}

TEST(NoDisplay, EverythingFailsQuietlyAndQtIsNotLoaded) {
  ExpectNoDisplay();
  CFSystemApi::Play_Sound("no such sound");
  // Message box, windows, dialogs and sound have been tried by now without loading Qt; drawing
  // text is what loads it. The test needs a process in which nothing has loaded Qt before.
  EXPECT_FALSE(IsQtLoaded());
  CDC context;
  context.CreateCompatibleDC(nullptr);
  context.TextOut(0, 0, "text");
  EXPECT_TRUE(IsQtLoaded());
}

TEST(NoDisplay, TheServerIsGone) {
  // A name that no other test's server can take over.
  setenv("DISPLAY", ":64000", 1);
  ExpectNoDisplay();
}

TEST(NoDisplay, TheServerDiesUnderAnOpenWindow) {
  test::VirtualDisplay display;
  // The message box blocks this thread, so another one waits for it to appear and then stops the
  // server. Being declared after `display`, the thread is joined before the display is destroyed.
  const std::jthread user([&] {
    display.Focus("Last words");
    display.Stop();
  });
  EXPECT_EQ(MessageBox(nullptr, "", "Last words"), 0);
  ExpectNoDisplay();
}

TEST(NoDisplay, TheModulesAreMissing) {
  // This branch runs in the child process that the rest of the test starts.
  if (std::getenv("DQV_WITHOUT_MODULES") != nullptr) {
    // A display exists here, so the failures can only come from what the library does not find
    // beside it.
    const test::VirtualDisplay display;
    ExpectNoDisplay();
    CFSystemApi::Play_Sound("bell");
    return;
  }
  // The folder gets the platform library alone, and the child is pointed to it by LD_LIBRARY_PATH.
  const test::ScratchFolder folder;
  std::filesystem::copy_file(DQV_PLATFORM_LIBRARY,
                             folder.Native(std::filesystem::path(DQV_PLATFORM_LIBRARY).filename()));
  // The filter repeats this test's name and must change with it: by default a filter that matches
  // nothing also ends with status 0.
  const test::ProcessResult again =
      test::RunProcess({"env", "DQV_WITHOUT_MODULES=1", "LD_LIBRARY_PATH=" + folder.Native(), ExecutablePath().str(),
                        "--gtest_filter=*.TheModulesAreMissing"});
  EXPECT_EQ(again.status, 0) << again.output;
}

TEST(PlainClient, AnyThreadMayShowAMessageAndTheLocaleStays) {
  const test::VirtualDisplay display;
  // If anything took over the locale of the environment, the query at the end would give this name
  // instead of the "C" that a program starts with.
  setenv("LC_ALL", "C.UTF-8", 1);
  const PictureFolder folder;
  folder.Convert("xc:red a.jpg");
  EXPECT_TRUE(CEnBitmap().LoadImageA(folder.Path("a.jpg")));
  // Each round joins its worker at its end, so the second message box comes from a new thread.
  for (int round = 0; round < 2; ++round) {
    const std::jthread worker([] { EXPECT_EQ(MessageBox(nullptr, "text", "Worker"), IDOK); });
    display.Focus("Worker");
    display.Press("Return");
  }
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST(PlainClient, MayEndWithAWindowOpen) {
  const test::VirtualDisplay display;
  const auto end = [] {
    // Static, so that it is still open when `exit` begins and is destroyed during it.
    static CWnd window;
    window.Create("Left open", WS_VISIBLE);
    CClientDC(&window).TextOut(0, 0, "text");
    std::exit(window.IsWindowVisible() ? 0 : 1);
  };
  EXPECT_EXIT(end(), testing::ExitedWithCode(0), "");
}

TEST(PlainClient, KeepsItsQueueWhileStaticObjectsAreDestroyed) {
  const auto end = [] {
    PumpMessages();
    // `exit` destroys the thread's own thread-local objects before it runs these handlers, so a
    // queue that was bound to them would be gone here.
    std::atexit([] {
      CWnd window;
      const bool isDelivered = window.Create() && window.PostMessage(WM_CLOSE) &&
                               PumpMessagesUntil([&] { return window.GetSafeHwnd() == nullptr; }, 10s);
      // Ends with the handler's own verdict; the 2 given to `exit` would show only if the handler
      // had not run. F_GETFD succeeds only on an open descriptor.
      std::_Exit(isDelivered && fcntl(MessageQueueDescriptor(), F_GETFD) >= 0 ? 0 : 1);
    });
    std::exit(2);
  };
  EXPECT_EXIT(end(), testing::ExitedWithCode(0), "");
}

// The left monitor is the primary one, marked by the asterisk, with 600 by 600 pixels; the right
// one has 400 by 300 and starts at x 600. The work area, given as x, y, width and height, leaves
// out the top 40 rows.
class TwoMonitors : public testing::Test {
 protected:
  TwoMonitors() {
    test::RunProcess({"xrandr", "--setmonitor", "*left", "600/160x600/160+0+0", "screen"});
    test::RunProcess({"xrandr", "--setmonitor", "right", "400/100x300/80+600+0", "none"});
    test::RunProcess({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0,40,1000,560"});
  }

  test::VirtualDisplay display_;
};

TEST_F(TwoMonitors, HaveTheirRectanglesAndWorkAreas) {
  EXPECT_EQ(CFScreenData::GetScreenCount(), 2);
  EXPECT_EQ(CFScreenData::GetScreenRect(0, FALSE), CRect(0, 0, 600, 600));
  EXPECT_EQ(CFScreenData::GetScreenRect(1, FALSE), CRect(600, 0, 1000, 300));
  // The one work area of the whole screen is cut to the monitor: the top moves to 40 and the
  // bottom stays at 300.
  EXPECT_EQ(CFScreenData::GetScreenRect(1, TRUE), CRect(600, 40, 1000, 300));
  EXPECT_EQ(CFScreenData::GetScreenRect(2, FALSE), CRect());
  EXPECT_EQ(CFScreenData::GetScreenRect(-1, FALSE), CRect());

  const CMonitor right = CMonitors().GetMonitor(1);
  CRect whole;
  CMonitors::GetVirtualScreenRect(&whole);
  EXPECT_EQ(whole, CRect(0, 0, 1000, 600));
  EXPECT_TRUE(CMonitors::IsSameDisplayFormat());
  // The point is on no monitor: it lies 100 below the right one and 300 beside the left one.
  EXPECT_EQ(CMonitors::FindNearestMonitor(CPoint(900, 400)), right);
  // 10 columns of the rectangle are on the left monitor and 50 on the right one.
  EXPECT_EQ(CMonitors::FindNearestMonitor(CRect(590, 0, 650, 10)), right);
  EXPECT_EQ(CMonitors::FindNearestMonitor(CPoint(599, 0)), CMonitors::FindPrimaryMonitor());
  EXPECT_FALSE(CMonitors::IsOnAnyMonitor(CPoint(900, 400)));

  EXPECT_TRUE(right.IsValidMonitor());
  test::RunProcess({"xrandr", "--delmonitor", "right"});
  EXPECT_FALSE(right.IsValidMonitor());
}

TEST_F(TwoMonitors, TakeWindowsAndDrawingsWhereTheyAreSent) {
  const CMonitor right = CMonitors().GetMonitor(1);
  CWnd window;
  window.Create("", WS_POPUP | WS_VISIBLE, {0, 0, 100, 50});
  CClientDC(&window).FillSolidRect({0, 0, 1, 1}, kRed);
  EXPECT_TRUE(right.CenterWindow(&window, TRUE));
  // Centred in the work area: 600 + (400 - 100) / 2 = 750 and 40 + (260 - 50) / 2 = 145.
  EXPECT_TRUE(display_.Shows(750, 145, "FF0000"));
  EXPECT_TRUE(right.IsOnMonitor(&window));

  CMonitorDC context(&right);
  // The context takes coordinates of the whole screen, not of the monitor: the square appears at
  // 610, 20.
  context.FillSolidRect({610, 20, 620, 30}, kBlue);
  EXPECT_TRUE(display_.Shows(610, 20, "0000FF"));
  EXPECT_TRUE(display_.Shows(750, 145, "FF0000"));
}

TEST(Monitor, CentresAndConfinesRectangles) {
  const CMonitor monitor({.name = "a", .rect = {0, 0, 1920, 1080}, .workArea = {}});
  const auto after = [&](auto operation, CRect rect) {
    (monitor.*operation)(&rect, FALSE);
    return rect;
  };
  EXPECT_EQ(after(&CMonitor::CenterRect, {0, 0, 101, 51}), CRect(909, 514, 1010, 565));
  // (1920 - 1923) / 2 is rounded towards zero, to -1 and not to -2.
  EXPECT_EQ(after(&CMonitor::CenterRect, {0, 0, 1923, 1080}).left, -1);
  EXPECT_EQ(after(&CMonitor::KeepRectInside, {1900, -20, 2000, 80}), CRect(1820, 0, 1920, 100));
  // A rectangle wider than the monitor keeps its size and is put against the left edge.
  EXPECT_EQ(after(&CMonitor::KeepRectInside, {50, 10, 2050, 110}), CRect(0, 10, 2000, 110));
}

}  // namespace
}  // namespace dqv
