#pragma once

#include <algorithm>
#include <vector>

namespace dqv {

/// Observers in the order of adding, not owned. Belongs to one thread.
template <class Observer>
class ObserverList {
 public:
  /// False for null. An observer that is added twice is told twice.
  bool Add(Observer* observer) {
    if (observer != nullptr) observers_.push_back(observer);
    return observer != nullptr;
  }
  /// Removes every entry of the observer.
  void Remove(Observer* observer) { std::erase(observers_, observer); }
  bool Contains(Observer* observer) const { return std::ranges::find(observers_, observer) != observers_.end(); }
  const std::vector<Observer*>& Entries() const { return observers_; }

  /// Asks one after the other until one answers false, and returns whether none did. Observers may change the list
  /// meanwhile: one that is removed is no longer asked, and one that is added waits for the next time.
  template <class Ask>
  bool AllAgree(const Ask& ask) const {
    return std::ranges::all_of(std::vector(observers_),
                               [&](Observer* observer) { return !Contains(observer) || ask(*observer); });
  }

  template <class Tell>
  void TellAll(const Tell& tell) const {
    AllAgree([&](Observer& observer) {
      tell(observer);
      return true;
    });
  }

 private:
  std::vector<Observer*> observers_;
};

}  // namespace dqv
