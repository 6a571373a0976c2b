/*
 * Gives tasks a Qt application to run on: the client's if it has one, otherwise one on a detached
 * thread that lasts while it has holders. The process-wide Host keeps a state, a count of holders
 * and a task queue under one mutex. Posted tasks join the queue, and an event on the application's
 * thread empties it. Serve takes our application from Idle through Changing to Running and back as
 * holders come and go. Halted is final, for a lost display or the end of the process.
 */
#include "modules/desktop/application.h"

#include <fcntl.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <array>
#include <clocale>
#include <deque>

#include "dqv/platform/base/descriptor.h"
#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/thread.h"
#include "dqv/platform/base/trace.h"
#include "dqv/platform/ui/messagequeue.h"
#include "modules/desktop/conversions.h"

namespace dqv {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;

/// Our own application and its thread, and the tasks for whichever application there is.
struct Host {
  // Idle means that no application of ours exists, Changing that one is being started or torn
  // down, Running that it handles events, and Halted that no more tasks are accepted.
  enum class State { Idle, Changing, Running, Halted };

  Mutex mutex;
  ConditionVariable changed;
  State state GUARDED_BY(mutex) = State::Idle;
  // Counts the Application objects whose isOwn_ is set.
  int holders GUARDED_BY(mutex) = 0;
  std::thread::id thread;  ///< Set once, before the thread can use it.
  std::deque<std::function<void()>> tasks GUARDED_BY(mutex);
};

Host& TheHost() {
  // Never destroyed, since the thread never ends.
  static Host& host = *new Host;
  return host;
}

void SetState(Host::State state) {
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  host.state = state;
  host.changed.NotifyAll();
}

bool IsHalted() {
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  return host.state == Host::State::Halted;
}

/// Takes our thread out of Qt for good.
[[noreturn]] void Halt() {
  SetState(Host::State::Halted);
  // Returning would hand control back to Qt, and pause comes back after a handled signal, hence
  // the loop.
  for (;;) pause();
}

void RunTasks() {
  Host& host = TheHost();
  for (;;) {
    MutexLock lock(host.mutex);
    // During Changing the application is on its way out, so what is left stays queued for the next
    // one.
    if (host.tasks.empty() || host.state == Host::State::Changing) return;
    const std::function<void()> task = std::move(host.tasks.front());
    host.tasks.pop_front();
    // A task may post another or take the mutex itself, as the one from Run does, so it runs
    // unlocked.
    lock.Unlock();
    task();
  }
}

void Enqueue(Host& host, std::function<void()> task, bool isOwn) REQUIRES(host.mutex) {
  if (host.state == Host::State::Halted) return;
  // For our own application the state decides, because Qt's instance is already set while it is
  // being built.
  const bool isRunning = isOwn ? host.state == Host::State::Running : QCoreApplication::instance() != nullptr;
  // A task for our own application is kept though nothing runs yet, and is found by the first
  // event after the start. One for a client's application that is gone is dropped.
  if (isRunning || isOwn) host.tasks.push_back(std::move(task));
  if (isRunning)
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { RunTasks(); }, Qt::QueuedConnection);
}

void TraceQtMessage(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& text) {
  WriteTrace(Formatted("\nQv_Desktop: %s ", FromQt(text)));
  // Qt's next step would be to end the process.
  if (text.startsWith("The X11 connection broke") && std::this_thread::get_id() == TheHost().thread) Halt();
}

void QuitIfUnheld() {
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  if (host.holders > 0) return;
  // Set under the same lock that saw no holders. A holder who arrives after this gets the next
  // application, which Serve starts once this one has ended.
  host.state = Host::State::Changing;
  QCoreApplication::exit();
}

void RunOwnApplication() {
  Host& host = TheHost();
  // Qt aborts when no platform starts, and "offscreen" always does.
  QByteArray platforms = qgetenv("QT_QPA_PLATFORM") + ";xcb;offscreen";
  // QApplication goes on referring to the count and the argument strings, so they are declared
  // ahead of it and outlive it.
  QByteArray option = "-platform";
  std::string program = ExecutablePath().str();
  std::array<char*, 4> arguments = {program.data(), option.data(), platforms.data(), nullptr};
  int count = 3;

  // Qt's constructor sets the locale of the whole process from the environment, so the client's is
  // put back. The name is copied because a later setlocale may overwrite it.
  const std::string clientsLocale = std::setlocale(LC_ALL, nullptr);
  const QApplication application(count, arguments.data());
  if (clientsLocale != std::setlocale(LC_ALL, nullptr)) std::setlocale(LC_ALL, clientsLocale.c_str());

  QApplication::setQuitOnLastWindowClosed(false);
  {
    const MutexLock lock(host.mutex);
    host.state = Host::State::Running;
    // This does two jobs: its event makes RunTasks take up whatever was queued during the start,
    // and the check ends the application if the last holder left meanwhile.
    Enqueue(host, QuitIfUnheld, true);
  }
  QApplication::exec();
  // The QApplication is destroyed on return. With this state, tasks that arrive by then are queued
  // and not sent to it.
  SetState(Host::State::Changing);
}

[[noreturn]] void Serve() {
  Host& host = TheHost();
  for (;;) {
    {
      const MutexLock lock(host.mutex);
      host.state = Host::State::Idle;
      host.changed.NotifyAll();
      host.changed.Wait(host.mutex, [&]() REQUIRES(host.mutex) { return host.holders > 0; });
      host.state = Host::State::Changing;
    }
    // The message handler belongs to the whole process, so the earlier one comes back when our
    // application has ended.
    const QtMessageHandler previous = qInstallMessageHandler(TraceQtMessage);
    RunOwnApplication();
    qInstallMessageHandler(previous);
  }
}

/// A window that is still open must not run Qt's code while Qt's globals are destroyed.
void HaltAtExit() {
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  // In Idle there is no application to stop, and our own thread cannot wait for itself.
  if (host.state == Host::State::Idle || std::this_thread::get_id() == host.thread) {
    host.state = Host::State::Halted;
    return;
  }
  Enqueue(host, Halt, true);
  host.changed.WaitFor(host.mutex, 1s, [&]() REQUIRES(host.mutex) { return host.state == Host::State::Halted; });
}

/// Qt makes globals as it goes, and those are destroyed ahead of any earlier `atexit` handler. The main thread's own
/// objects come first of all.
void HaltFirstAtExit() {
  struct Guard {
    ~Guard() { HaltAtExit(); }
  };
  // The two ids agree only on the main thread, whose thread_local objects are destroyed before the
  // static ones.
  if (gettid() == getpid()) thread_local const Guard guard;
}

bool StartServing(Host& host) REQUIRES(host.mutex) try {
  // Stands before the early return, so that the main thread gets its guard even if another thread
  // started the serving.
  HaltFirstAtExit();
  if (host.thread != std::thread::id()) return true;
  std::thread thread = StartThread(Serve);
  // The caller holds the mutex, which Serve takes first, so the id is in place before that thread
  // goes on. After the detach it could no longer be read here.
  host.thread = thread.get_id();
  thread.detach();
  std::atexit(HaltAtExit);
  return true;
} catch (const std::system_error&) {
  return false;
}

void WaitInClientsLoop(const std::function<bool()>& isDone) {
  QEventLoop loop;
  // The client may be watching the descriptor itself, and Qt allows one notifier for each.
  const Descriptor queue(fcntl(MessageQueueDescriptor(), F_DUPFD_CLOEXEC, 0));
  const QSocketNotifier notifier(queue.Get(), QSocketNotifier::Read);
  const auto quitIfDone = [&] {
    if (isDone()) loop.quit();
  };
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
    PumpMessages();
    quitIfDone();
  });
  // Catches an answer that came true through one of Qt's events, without a message to announce it.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, quitIfDone);
  if (!isDone()) loop.exec();
}

}  // namespace

Application::Application() {
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  // An instance counts as the client's only while ours is Idle and unheld. In any other case it
  // may be our own.
  const bool hasClientOne = host.state == Host::State::Idle && host.holders == 0 && QCoreApplication::instance();
  isOwn_ = !hasClientOne && host.state != Host::State::Halted && StartServing(host);
  if (isOwn_) ++host.holders;
  host.changed.NotifyAll();
}

Application::~Application() {
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  if (!isOwn_ || --host.holders > 0) return;
  // If the application is still starting, the check that RunOwnApplication queues does this
  // instead.
  if (host.state == Host::State::Running) Enqueue(host, QuitIfUnheld, true);
  // Once this returns, the client is free to start an application of its own.
  host.changed.WaitFor(host.mutex, kPatience, [&]() REQUIRES(host.mutex) {
    return host.holders > 0 || host.state == Host::State::Idle || host.state == Host::State::Halted;
  });
}

void Application::Post(std::function<void()> task) const {
  // Run depends on this: a queued task would wait for the very thread that is waiting for it.
  if (IsCalledOnClientsThread()) return task();
  Host& host = TheHost();
  const MutexLock lock(host.mutex);
  Enqueue(host, std::move(task), isOwn_);
}

// A task on our own application's thread must not call this, since it would wait for itself until
// kPatience is over.
bool Application::Run(std::function<void()> task) const {
  Host& host = TheHost();
  if (!isOwn_ && QCoreApplication::instance() == nullptr) return false;
  // Shared, because the task may finish after this call has given up.
  const auto isDone = std::make_shared<bool>(false);
  Post([task = std::move(task), isDone, &host] {
    task();
    const MutexLock lock(host.mutex);
    *isDone = true;
    host.changed.NotifyAll();
  });
  const MutexLock lock(host.mutex);
  host.changed.WaitFor(host.mutex, kPatience,
                       [&]() REQUIRES(host.mutex) { return *isDone || host.state == Host::State::Halted; });
  return *isDone;
}

void Application::WaitUntil(const std::function<bool()>& isDone) const {
  if (IsCalledOnClientsThread()) return WaitInClientsLoop(isDone);
  // The loss of the display posts no message, so it is looked for now and then.
  const auto isOver = [&] { return isDone() || IsHalted() || (!isOwn_ && QCoreApplication::instance() == nullptr); };
  while (!PumpMessagesUntil(isOver, 500ms)) {
  }
}

bool Application::IsCalledOnClientsThread() const {
  // Once halted, the instance may be our own, left standing.
  const QCoreApplication* application = isOwn_ || IsHalted() ? nullptr : QCoreApplication::instance();
  return application != nullptr && application->thread() == QThread::currentThread();
}

bool Application::HasScreens() {
  // Without a display our application falls back to "offscreen", which can paint text but shows
  // nobody a window.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
         QGuiApplication::platformName() != "offscreen" && QGuiApplication::platformName() != "minimal";
}

bool Application::CanShowWidgets() {
  // A client may run a plain QGuiApplication, while widgets need a QApplication.
  return HasScreens() && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace dqv
