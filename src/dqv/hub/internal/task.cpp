#include "dqv/hub/internal/task.h"

#include <algorithm>

#include "dqv/platform/base/thread.h"

namespace dqv {

Task::Task(std::function<int(Task&)> work) {
  try {
    thread_ = StartThread([this, work = std::move(work)] { state_ = work(*this); });
  } catch (const std::system_error&) {
    state_ = kTaskFailed;
  }
}

void Task::End() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void Task::Stop() {
  stop_.Set();
  client_.Cancel();
}

int Task::Percent() const {
  if (state_ == kTaskFinished) return 100;
  const std::uint64_t whole = whole_;
  return whole == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(done_ * 100 / whole, 99));
}

void Task::SetProgress(std::uint64_t done, std::uint64_t whole) {
  whole_ = whole;
  done_ = done;
}

}  // namespace dqv
