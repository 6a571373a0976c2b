#pragma once

#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/types.h"

namespace dqv {

/// Has every later `fork` wait until no other thread holds the mutex, so that the child finds it free and what it
/// guards whole. Only for a mutex that lives as long as the process and is held for moments, while no other lock is
/// taken. Any thread may call.
DQV_API void KeepWholeAcrossFork(Mutex& mutex);

}  // namespace dqv
