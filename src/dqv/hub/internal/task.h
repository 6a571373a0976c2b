#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "dqv/hub/hubtypes.h"
#include "dqv/platform/base/internal/event.h"
#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// Work that runs on a thread of its own while its owner polls the progress. Destroying it stops the work and waits.
class Task {
 public:
  /// The work returns the final state. When the system has no thread for it, the task has failed.
  explicit Task(std::function<int(Task&)> work);
  ~Task() { End(); }

  /// Makes `Send` and `Sleep` return, without waiting for the work to end. Any thread may call.
  void Stop();
  /// Stops the work and waits for it, so that the state is final.
  void End();

  int State() const { return state_; }
  std::uint64_t Whole() const { return whole_; }
  std::uint64_t Done() const { return done_; }
  /// 100 only once the work has finished.
  int Percent() const;

  // For the work:
  void SetProgress(std::uint64_t done, std::uint64_t whole);
  HttpReply Send(const HttpRequest& request) { return client_.Send(request); }
  bool IsStopped() const { return stop_.IsSet(); }
  void Sleep(std::chrono::milliseconds time) const { stop_.WaitFor(time); }

 private:
  HttpClient client_;
  Event stop_;
  std::atomic<int> state_ = kTaskRunning;
  std::atomic<std::uint64_t> whole_ = 0;
  std::atomic<std::uint64_t> done_ = 0;
  std::thread thread_;
};

}  // namespace dqv
