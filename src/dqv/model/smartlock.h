#pragma once

#include <mutex>

namespace dqv {

using CRITICAL_SECTION = std::recursive_mutex;

/// Holds a critical section for the length of a scope.
class CSmartLock {
 public:
  explicit CSmartLock(CRITICAL_SECTION* section) : lock_(*section) {}

 private:
  std::lock_guard<CRITICAL_SECTION> lock_;
};

}  // namespace dqv
