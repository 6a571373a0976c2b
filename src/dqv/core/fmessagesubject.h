#pragma once

#include "dqv/core/observerlist.h"
#include "dqv/platform/base/types.h"

namespace dqv {

/// What a `CFMessageSubject` lists. An observer derives from the subject's own message interface first and from this
/// second.
class DQV_API CFMessageObserver {};

/// A list of observers for a class that sends its own kind of message. Observers are not owned and must stay alive
/// while they are listed. Belongs to one thread.
class DQV_API CFMessageSubject {
 public:
  /// 0 for null, else 1.
  int AddObject(CFMessageObserver* observer) { return observers_.Add(observer); }
  /// Removes every entry of the observer, also while a message is being handed out. Always returns 0.
  int DelObject(CFMessageObserver* observer) {
    observers_.Remove(observer);
    return 0;
  }

  const ObserverList<CFMessageObserver>& GetObservers() const { return observers_; }

 private:
  ObserverList<CFMessageObserver> observers_;
};

}  // namespace dqv
