/*
 * Shows Qt's message box and file chooser while the calling thread waits. RunModal builds the
 * dialog in a task on the application's thread, then delivers the caller's messages until the
 * dialog is over. Both threads share a Modal, which the tasks and signal handlers keep alive even
 * if the caller gives up first. A posted message wakes the caller when the end has come.
 */
#include "modules/desktop/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <atomic>

#include "dqv/platform/base/path.h"
#include "dqv/platform/ui/messagebox.h"
#include "dqv/platform/ui/wnd.h"
#include "modules/desktop/application.h"
#include "modules/desktop/conversions.h"
#include "modules/desktop/surface.h"

namespace dqv {
namespace {

/// Shared by the waiting thread and the application's.
struct Modal {
  // Becomes null by itself when the dialog's owner deletes it.
  QPointer<QDialog> dialog;
  CString answer;
  std::atomic<bool> isOver = false;  // Set after the answer.
};

/// Shows the dialog that `make` builds and returns what `read` takes from it when it is accepted, or else an empty
/// text. Nothing when it could not be shown to its end.
template <class Make, class Read>
std::optional<CString> RunModal(Make make, Read read) {
  // Belongs to the waiting thread and exists only so that the dialog's end has a window to post
  // to.
  CWnd waker;
  if (!waker.Create()) return std::nullopt;
  const Application application;
  const auto modal = std::make_shared<Modal>();
  const bool isShown = application.Ask([modal, make, read, handle = waker.m_hWnd] {
    if (!Application::CanShowWidgets()) return false;
    auto* dialog = make();
    modal->dialog = dialog;
    const auto end = [modal, handle] {
      modal->isOver = true;
      PostMessage(handle, WM_NULL);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [=](int result) {
      // The answer is written only before isOver is set, because the waiting thread may read it
      // from then on.
      if (result == QDialog::Accepted && !modal->isOver) modal->answer = read(*dialog);
      end();
    });
    QObject::connect(dialog, &QObject::destroyed, end);  // Together with its owner.
    // Otherwise closing the dialog could count as closing the last window and end the client's
    // application.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setModal(true);
    dialog->show();
    dialog->activateWindow();
    return true;
  });
  if (isShown) application.WaitUntil([&] { return modal->isOver.load(); });
  // A dialog destroyed with its owner counts as over and gives an empty text. Nothing is returned
  // if it was not shown, the display was lost or the client quit.
  std::optional<CString> answer = modal->isOver ? std::optional(modal->answer) : std::nullopt;
  // Queued behind the task that shows the dialog, so it also removes one that appears after Ask
  // has given up. Deleting a null pointer does nothing.
  application.Post([modal] { delete modal->dialog; });
  return answer;
}

QMessageBox::Icon IconFor(UINT type) {
  // The icon is one value in these bits, apart from the buttons: 0x34 gives 0x30, the exclamation
  // mark.
  constexpr UINT kIconBits = 0xF0;
  switch (type & kIconBits) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

/// Qt wants the patterns in brackets after the label, and is told not to show them.
QStringList NameFilters(const std::vector<FileFilter>& filters) {
  // The label "Video" with the patterns *.avi and *.mp4 becomes "Video (*.avi *.mp4)".
  QStringList entries;
  for (const FileFilter& filter : filters) {
    QStringList patterns;
    for (const CString& pattern : filter.patterns) patterns << ToQt(pattern);
    entries << ToQt(filter.label) + " (" + patterns.join(' ') + ")";
  }
  return entries;
}

}  // namespace

// Only the icon is taken from the type; the box has a single OK button. True means that it was
// shown to its end, however it was closed.
bool RunMessageBox(HWND owner, const CString& text, const CString& caption, UINT type) {
  const auto make = [=] {
    auto* box = new QMessageBox(IconFor(type), ToQt(caption), {}, QMessageBox::Ok, WidgetOf(owner));
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQt(text).remove('\r'));
    return box;
  };
  return RunModal(make, [](const QMessageBox&) { return CString(); }).has_value();
}

CString RunChooser(const ChooserRequest& request) {
  const auto make = [request] {
    auto* chooser = new QFileDialog(WidgetOf(request.owner), ToQt(request.title));
    chooser->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    chooser->setFileMode(request.wantsFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    // Must follow setOptions, which replaces the whole set of options.
    chooser->setOption(QFileDialog::ShowDirsOnly, request.wantsFolder);
    if (!request.filters.empty()) chooser->setNameFilters(NameFilters(request.filters));
    if (IsFolder(request.initialFolder)) chooser->setDirectory(ToQt(ToNativePath(request.initialFolder)));
    return chooser;
  };
  const auto read = [](const QFileDialog& chooser) { return FromNativePath(ToUtf8(chooser.selectedFiles().value(0))); };
  // A cancelled chooser and one that could not be shown both give an empty path.
  return RunModal(make, read).value_or("");
}

}  // namespace dqv
