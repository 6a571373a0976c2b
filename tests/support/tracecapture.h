#pragma once

#include <mutex>
#include <string>

#include "dqv/platform/base/trace.h"

namespace dqv::test {

/// Collects the trace of all threads while it lives, as UTF-8.
class TraceCapture {
 public:
  TraceCapture()
      : previous_(SetTraceSink([this](std::string_view text) {
          const std::lock_guard lock(mutex_);
          text_ += AnsiToUtf8(text).view();
        })) {}
  ~TraceCapture() { SetTraceSink(std::move(previous_)); }

  std::string Text() const {
    const std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
  TraceSink previous_;
};

}  // namespace dqv::test
