#pragma once

#include <functional>
#include <memory>

namespace dqv {

/// Keeps a Qt application at hand while it lives. That is the client's if it runs one. Otherwise it is our own, on a
/// thread of its own and only for as long as someone holds it, so that a client without a window keeps no connection
/// to a display. Any thread may make and use one.
class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  /// Runs the task on the application's thread, after those before it, and does not wait.
  void Post(std::function<void()> task) const;
  /// Waits for the task. False when that thread does not answer in time or has lost its display; since the task may
  /// then still be running, it must own whatever it uses.
  bool Run(std::function<void()> task) const;

  /// The question's answer, or an empty one where `Run` fails.
  template <class Question>
  auto Ask(Question question) const {
    using Answer = decltype(question());
    const auto answer = std::make_shared<Answer>();
    return Run([answer, question] { *answer = question(); }) ? std::move(*answer) : Answer();
  }

  /// Delivers the calling thread's messages, and Qt's if they are this thread's too, until `isDone` answers true, the
  /// display is lost or the client quits.
  void WaitUntil(const std::function<bool()>& isDone) const;

  bool IsCalledOnClientsThread() const;

  // For tasks.
  static bool HasScreens();
  static bool CanShowWidgets();

 private:
  bool isOwn_ = false;
};

}  // namespace dqv
