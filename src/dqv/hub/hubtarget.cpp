/*
 * Keeps a set of listeners and calls them one after another for each message, under the target's
 * lock.
 */
#include "dqv/hub/hubtarget.h"

namespace dqv {

void CDVRHubTarget::ListenMessage(CHubMessage* message) { NotifyMessage(message); }

void CDVRHubTarget::NotifyMessage(CHubMessage* message) {
  const MutexLock lock(mutex_);
  // No iterator is kept across a call, which may change the set.
  for (auto next = listeners_.begin(); next != listeners_.end();) {
    CHubListen* const listener = *next;
    if (listener != nullptr) listener->ListenMessage(message);
    // The search goes by address, so it works after the listener has removed itself, and one added
    // meanwhile at a higher address still gets this message.
    next = listeners_.upper_bound(listener);
  }
}

void CDVRHubTarget::AddListen(CHubListen* listener) {
  const MutexLock lock(mutex_);
  listeners_.insert(listener);
}

void CDVRHubTarget::RemoveListen(CHubListen* listener) {
  const MutexLock lock(mutex_);
  listeners_.erase(listener);
}

void CDVRHubTarget::RemoveAllListens() {
  const MutexLock lock(mutex_);
  listeners_.clear();
}

}  // namespace dqv
