/*
 * Opens message boxes, choosers and dialogs on a virtual display and operates them as a user
 * would. Run executes the client part on the test's own thread, where a modal window blocks it,
 * while a second thread finds the window, types and clicks. A Listener window living beside them
 * shows that timers and posted messages still arrive during that block. The test parameter decides
 * whether the client pumps its own messages or does so from within Qt's event loop.
 */
#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include "dqv/core/fsystemapi.h"
#include "dqv/display/fmemdc.h"
#include "dqv/display/memorydialog.h"
#include "support/eventually.h"
#include "support/virtualdisplay.h"
#include "testing.h"

namespace dqv {
namespace {

/// Counts its timer's ticks and the messages posted to it.
struct Listener : CWnd {
  LRESULT WindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) override {
    if (message == WM_TIMER) ++ticks;
    if (message == WM_USER) ++posts;
    return 0;
  }

  // Both counters are written on the client's thread and read on the user's, hence atomic.
  std::atomic<int> ticks = 0;
  std::atomic<int> posts = 0;
};

struct Dialog : CMemoryDialog {
  BOOL OnInitDialog() override {
    // The corners give a dialog of 200 by 100, whose last pixel is at 219, 129 because right and
    // bottom are excluded. The tests probe the colour there.
    MoveWindow({20, 30, 220, 130});
    // The window already exists here, so prepare can paint on it or add controls before the dialog
    // waits for input.
    prepare();
    return CMemoryDialog::OnInitDialog();
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The code 42 tells this ending apart from the IDOK that Return gives. The message still goes
    // on to the base class.
    if (message == WM_KEYDOWN && wParam == 'Q') EndDialog(42);
    if (message == WM_SIZE) size = lParam;
    return CMemoryDialog::WindowProc(message, wParam, lParam);
  }

  // The buffer is built on screen and declared after it, so it is destroyed first, while screen
  // still exists.
  void Paint(COLORREF colour) {
    CClientDC screen(this);
    screen.SetBkColor(colour);
    CFMemDC buffer(&screen);
    buffer.SelectObject(GetFont());
    buffer.TextOut(30, 30, "车辆报警 Alarm"_ansi);
  }

  // Starts as an empty lambda because calling an empty std::function would throw.
  std::function<void()> prepare = [] {};
  std::atomic<LPARAM> size = 0;
};

/// Each test runs in a plain client, and in one that has a Qt application and watches the queue from Qt's loop.
class Windows : public testing::TestWithParam<bool> {
 protected:
  Windows() {
    // Points the configuration and runtime folders into the scratch folder, before Run creates the
    // QApplication that may read them.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) setenv(variable, folder_.Native().c_str(), 1);
  }

  // The listener is declared before the thread, so the thread is joined before the listener goes.
  // Run thus returns when both the client and the user have finished.
  void Run(const std::function<void()>& client, const std::function<void()>& user) {
    Listener listener;
    listener.Create();
    listener.SetTimer(1, 5);
    listener_ = &listener;
    const std::jthread userThread(user);
    if (!GetParam()) return client();

    // QApplication keeps references to the count and the arguments, so these must outlive it.
    int count = 1;
    char name[] = "client";
    char* arguments[] = {name, nullptr};
    const QApplication application(count, arguments);
    // Qt's loop knows nothing of our queue, so the notifier watches its descriptor and has the
    // messages pumped when something arrives.
    const QSocketNotifier queue(MessageQueueDescriptor(), QSocketNotifier::Read);
    QObject::connect(&queue, &QSocketNotifier::activated, [] { PumpMessages(); });
    // The client starts from inside exec, as the code of a real Qt program would.
    QTimer::singleShot(0, [&] {
      client();
      QApplication::exit(7);
    });
    // A quit caused by the last closed window would end exec with 0, so 7 proves that the exit
    // above ended it.
    EXPECT_EQ(QApplication::exec(), 7) << "closing our last window must not quit the client";
  }

  /// For the user, while the client is held by a modal window.
  void ExpectMessagesToArrive() {
    // Takes the counts before posting, then waits for at least three more ticks and exactly one
    // more post.
    const int ticks = listener_->ticks;
    const int posts = listener_->posts;
    PostMessage(listener_->m_hWnd, WM_USER);
    EXPECT_TRUE(test::Eventually([&] { return listener_->ticks > ticks + 2 && listener_->posts == posts + 1; }));
  }

  test::ScratchFolder folder_;
  test::VirtualDisplay display_;
  Listener* listener_ = nullptr;
};

TEST_P(Windows, MessageBox) {
  const auto client = [] {
    EXPECT_EQ(MessageBox(nullptr, "数据库可能已经断开,\r\n请重新连接 <b>"_ansi, "Note 提示"_ansi, MB_ICONINFORMATION),
              IDOK);
  };
  Run(client, [&] {
    const std::string window = display_.Focus("Note .*");
    // The UTF-8 locale makes xprop print the title's Chinese characters as they are.
    EXPECT_THAT(test::RunProcess({"env", "LC_ALL=C.UTF-8", "xprop", "-id", window}).output, HasSubstr("\"Note 提示\""));
    ExpectMessagesToArrive();
    display_.Press("Return");
  });
}

TEST_P(Windows, FolderChooser) {
  // The file is there to create the folder clips, which the user will pick.
  folder_.Write("录像/clips/a", "");
  const auto client = [&] {
    EXPECT_EQ(CFSystemApi::SetDir("Clips 目录"_ansi, nullptr, CFSystemApi::DirNameFormat(folder_.Path("录像"))),
              CFSystemApi::DirNameFormat(folder_.Path("录像/clips")));
    // Escape gives an empty path.
    EXPECT_EQ(CFSystemApi::SetDir("Again", nullptr, folder_.Path()), "");
  };
  Run(client, [&] {
    display_.Focus("Clips .*");
    ExpectMessagesToArrive();
    display_.Type("\"clips\"");
    display_.Press("Return");
    display_.Focus("Again");
    display_.Press("Escape");
  });
}

TEST_P(Windows, FileChooser) {
  // In UTF-8 the name takes 6 + 240 = 246 bytes, just under the 255 that Linux file systems
  // commonly allow for one name.
  const std::string deep = "录像" + std::string(240, 'x');
  folder_.Write("录像/公交.AVI", "");
  folder_.Write("录像/hidden.txt", "");
  const CString clip = folder_.Write("录像/a.mp4", "");
  const CString distant = folder_.Write(deep + "/a.mp4", "");
  std::atomic<int> round = 0;
  const auto client = [&] {
    CString path;
    // The result is the position of the chosen extension in the list: 1 for mp4 here and 0 in the
    // second call.
    EXPECT_EQ(CFSystemApi::ChooseFile("", {"avi", "mp4", "h264"}, folder_.Path("录像"), nullptr, path, FALSE), 1);
    EXPECT_EQ(path, clip);
    ++round;
    EXPECT_EQ(CFSystemApi::ChooseFile("", {"mp4"}, folder_.Path(deep), nullptr, path, TRUE), 0);
    // With TRUE as the last argument the path comes back in the form that DirNameFormat gives,
    // while FALSE above returned it unchanged.
    EXPECT_EQ(path, CFSystemApi::DirNameFormat(distant));
  };
  Run(client, [&] {
    for (const int wanted : {0, 1}) {
      // Both choosers are titled Open, so the user waits for the round to change and does not type
      // into the first one again.
      EXPECT_TRUE(test::Eventually([&] { return round == wanted; }));
      display_.Focus("Open");
      display_.Type("\"a.mp4\"");
      display_.Press("Return");
    }
  });
}

TEST_P(Windows, ModalDialogIgnoresEscapeAndReturnsItsEndCode) {
  Dialog dialog;
  dialog.prepare = [&] { dialog.Paint(RGB(255, 255, 0)); };
  dialog.AddStyles(WS_POPUP | WS_CHILD | DS_SETFONT);
  // Without WS_CHILD the dialog is modal, and CreateMemoryDlg returns when it ends.
  dialog.RemoveStyles(WS_CHILD);
  const auto client = [&] {
    EXPECT_EQ(dialog.CreateMemoryDlg(nullptr), 42);
    // The handle is gone once the dialog has ended, and the same object can then be shown again.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    dialog.prepare = [&] { dialog.Paint(RGB(0, 255, 255)); };
    EXPECT_EQ(dialog.CreateMemoryDlg(nullptr), IDOK);
  };
  Run(client, [&] {
    EXPECT_TRUE(display_.Shows(219, 129, "FFFF00"));
    const std::string window = display_.FocusAt(219, 129);
    display_.Press("Escape");
    test::RunProcess({"xdotool", "windowsize", window, "300", "150"});
    // The low half of the message parameter holds the width and the high half the height. That the
    // dialog still reacts also shows that Escape did not end it.
    EXPECT_TRUE(test::Eventually([&] { return dialog.size == MAKELPARAM(300, 150); }));
    ExpectMessagesToArrive();
    display_.Press("q");
    EXPECT_TRUE(display_.Shows(219, 129, "00FFFF"));
    display_.FocusAt(219, 129);
    display_.Press("Return");
  });
}

TEST_P(Windows, ChildDialogAppearsInItsParentAndTakesKeys) {
  std::atomic<bool> isUserDone = false;
  const auto client = [&] {
    CWnd parent;
    parent.Create("Parent", 0, {100, 200, 500, 500});
    Dialog child;
    child.AddStyles(WS_CHILD | WS_VISIBLE);
    // A child dialog without a parent cannot be created. With one, the call returns at once.
    EXPECT_FALSE(child.CreateMemoryDlg(nullptr));
    EXPECT_TRUE(child.CreateMemoryDlg(&parent));
    // Painted while the parent is still hidden, so the picture has to be kept until the parent is
    // shown.
    child.Paint(RGB(0, 255, 0));
    parent.ShowWindow(SW_SHOW);
    CRect place;
    child.GetWindowRect(&place);
    // The parent starts at 100, 200 and the child at 20, 30 inside it, which gives 120, 230 on the
    // screen.
    EXPECT_EQ(place, CRect(120, 230, 320, 330));
    EXPECT_EQ(child.GetWidget() != nullptr, GetParam());
    // The client itself runs inside a Qt callback, so Qt's events have to be processed here by
    // hand.
    const auto isDone = [&] {
      if (GetParam()) QApplication::processEvents();
      return isUserDone.load();
    };
    EXPECT_TRUE(PumpMessagesUntil(isDone, 120s));
    EXPECT_FALSE(child.IsWindowVisible());
  };
  Run(client, [&] {
    EXPECT_TRUE(display_.Shows(120, 230, "00FF00"));
    display_.Focus("Parent");
    // The click gives the child the keys. Its q then hides it, and the parent's grey appears at
    // the same point.
    test::RunProcess({"xdotool", "mousemove", "130", "240", "click", "1"});
    display_.Press("q");
    EXPECT_TRUE(display_.Shows(120, 230, "F0F0F0"));
    isUserDone = true;
  });
}

INSTANTIATE_TEST_SUITE_P(, Windows, testing::Bool(),
                         [](const auto& test) { return test.param ? "InQtClient" : "InPlainClient"; });

using QtWindows = Windows;

TEST_P(QtWindows, AClientsControlEndsADialog) {
  Dialog dialog;
  dialog.prepare = [&] {
    // The parent widget owns the button and deletes it.
    auto* button = new QPushButton("确定", dialog.GetWidget());
    QObject::connect(button, &QPushButton::clicked, [&] { dialog.EndDialog(5); });
  };
  Run([&] { EXPECT_EQ(dialog.CreateMemoryDlg(nullptr), 5); },
      [&] {
        EXPECT_TRUE(display_.Shows(219, 129, "F0F0F0"));
        // The button is at the dialog's corner at 20, 30, so 30, 40 is 10 pixels inside it.
        test::RunProcess({"xdotool", "mousemove", "30", "40", "click", "1"});
      });
}

TEST_P(QtWindows, AHiddenChildDialogTakesControls) {
  const auto client = [] {
    CWnd parent;
    parent.Create("Parent", WS_VISIBLE, {100, 200, 500, 500});
    Dialog page;
    page.AddStyles(WS_CHILD);
    QWidget* widget = nullptr;
    page.prepare = [&] { widget = page.GetWidget(); };
    EXPECT_TRUE(page.CreateMemoryDlg(&parent));
    ASSERT_NE(widget, nullptr);
    // Qt shows a parent's children along with it unless they were hidden explicitly, so this round
    // trip would reveal a page that was merely not shown yet.
    parent.ShowWindow(SW_HIDE);
    parent.ShowWindow(SW_SHOW);
    EXPECT_FALSE(widget->isVisible());
    page.ShowWindow(SW_SHOW);
    EXPECT_TRUE(widget->isVisible());
  };
  Run(client, [] {});
}

TEST_P(QtWindows, AnOpenWindowLetsTheClientQuit) {
  const auto client = [] {
    CWnd window;
    window.Create("Open", WS_VISIBLE);
    QEvent quit(QEvent::Quit);  // What QApplication::quit sends.
    QApplication::sendEvent(qApp, &quit);
    EXPECT_TRUE(quit.isAccepted());
    // The window may accept the quit first and be destroyed when its messages are pumped.
    PumpMessages();
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
  };
  Run(client, [] {});
}

TEST_P(QtWindows, AWorkerShowsAMessageThroughTheClientsLoop) {
  const auto client = [] {
    QEventLoop loop;
    const std::jthread worker([&] {
      EXPECT_EQ(MessageBox(nullptr, "text", "Worker"), IDOK);
      // Queued, so that quit runs on the client's thread within the loop. The worker is joined
      // before the loop is destroyed.
      QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
  };
  Run(client, [&] {
    display_.Focus("Worker");
    display_.Press("Return");
  });
}

// QtWindows is another name for the same fixture, which gives these tests a suite of their own
// that runs with Qt alone.
INSTANTIATE_TEST_SUITE_P(, QtWindows, testing::Values(true), [](const auto&) { return "InQtClient"; });

}  // namespace
}  // namespace dqv
