#pragma once

#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/types.h"

namespace dqv {

/// Has every later `fork` wait until no other thread holds the mutex, so that the child finds it free and what it
/// guards whole. Only for a mutex that lives as long as the process and is held for moments, while no other lock is
/// taken. Any thread may call.
DQV_API void KeepWholeAcrossFork(Mutex& mutex);

/// While it lives, the child of a `fork` finds the mutex unlocked, whoever held it: for a lock that may be held long or
/// while others are taken, for which a fork must not wait. The child takes what it guards as it stands.
class DQV_API RenewedInForkChild {
 public:
  explicit RenewedInForkChild(Mutex& mutex);
  ~RenewedInForkChild();
  RenewedInForkChild(const RenewedInForkChild&) = delete;
  RenewedInForkChild& operator=(const RenewedInForkChild&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace dqv
