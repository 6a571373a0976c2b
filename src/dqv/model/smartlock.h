#pragma once

#include "dqv/platform/base/mutex.h"

namespace dqv {

using CRITICAL_SECTION = RecursiveMutex;

/// Holds a critical section for the length of a scope.
class SCOPED_CAPABILITY CSmartLock {
 public:
  explicit CSmartLock(CRITICAL_SECTION* section) ACQUIRE(section) : section_(section) { section_->Lock(); }
  CSmartLock(const CSmartLock&) = delete;
  CSmartLock& operator=(const CSmartLock&) = delete;
  ~CSmartLock() RELEASE() { section_->Unlock(); }

 private:
  CRITICAL_SECTION* section_;
};

}  // namespace dqv
