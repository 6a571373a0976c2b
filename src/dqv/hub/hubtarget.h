#pragma once

#include <set>

#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/types.h"

namespace dqv {

/// What a provider tells the listeners of its owner. A provider that has something to tell derives its own messages.
class DQV_API CHubMessage {
 public:
  virtual ~CHubMessage() = default;
};

class DQV_API CHubListen {
 public:
  virtual void ListenMessage(CHubMessage* message) = 0;

 protected:
  ~CHubListen() = default;
};

/// Hands each message to a set of listeners, which it does not own. Any thread may call.
class DQV_API CDVRHubTarget : public CHubListen {
 public:
  /// Calls `NotifyMessage`, so targets can be chained.
  void ListenMessage(CHubMessage* message) override;
  virtual ~CDVRHubTarget() = default;

  /// Calls the listeners in the order of their addresses, while other threads wait. A listener may use this target from
  /// inside the call; one that is removed before its turn is not called.
  virtual void NotifyMessage(CHubMessage* message);
  virtual void AddListen(CHubListen* listener);
  virtual void RemoveListen(CHubListen* listener);
  virtual void RemoveAllListens();

 private:
  RecursiveMutex mutex_;  ///< A listener may call back in.
  std::set<CHubListen*> listeners_ GUARDED_BY(mutex_);
};

}  // namespace dqv
