#include "dqv/platform/base/internal/fork.h"

#include <pthread.h>

#include <vector>

namespace dqv {
namespace {

struct KeptMutexes {
  Mutex mutex;  // Taken before any of the kept ones.
  std::vector<Mutex*> kept GUARDED_BY(mutex);
  std::vector<Mutex*> renewed GUARDED_BY(mutex);
};

KeptMutexes& Kept();

// The kept mutexes are taken in one thread and let go in another, or in the child, which the analysis cannot follow.
void LockForFork() NO_THREAD_SAFETY_ANALYSIS {
  KeptMutexes& mutexes = Kept();
  mutexes.mutex.Lock();
  for (Mutex* kept : mutexes.kept) kept->Lock();
}

// In the child, too, it is the thread that took them which lets them go.
void UnlockAfterFork() NO_THREAD_SAFETY_ANALYSIS {
  KeptMutexes& mutexes = Kept();
  for (Mutex* kept : mutexes.kept) kept->Unlock();
  mutexes.mutex.Unlock();
}

void RenewInChild() NO_THREAD_SAFETY_ANALYSIS {
  for (Mutex* renewed : Kept().renewed) renewed->RenewInForkChild();
  UnlockAfterFork();
}

KeptMutexes& Kept() {
  // Never destroyed, as the mutexes that it names.
  static KeptMutexes& mutexes = []() -> KeptMutexes& {
    auto* made = new KeptMutexes;
    pthread_atfork(LockForFork, UnlockAfterFork, RenewInChild);
    return *made;
  }();
  return mutexes;
}

}  // namespace

void KeepWholeAcrossFork(Mutex& mutex) {
  KeptMutexes& mutexes = Kept();
  const MutexLock lock(mutexes.mutex);
  mutexes.kept.push_back(&mutex);
}

RenewedInForkChild::RenewedInForkChild(Mutex& mutex) : mutex_(mutex) {
  KeptMutexes& mutexes = Kept();
  const MutexLock lock(mutexes.mutex);
  mutexes.renewed.push_back(&mutex_);
}

RenewedInForkChild::~RenewedInForkChild() {
  KeptMutexes& mutexes = Kept();
  const MutexLock lock(mutexes.mutex);
  std::erase(mutexes.renewed, &mutex_);
}

}  // namespace dqv
