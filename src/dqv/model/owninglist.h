#pragma once

#include <memory>
#include <new>
#include <vector>

#include "dqv/platform/base/types.h"

namespace dqv {

/// An ordered list that owns its entries. An entry keeps its address until it is removed, and a copy of the list holds
/// copies of the entries. There is no lock.
template <class T>
class DQV_API COwningList {
 public:
  COwningList() = default;
  COwningList(const COwningList& other) {
    for (const auto& entry : other.entries_) Adopt(entry ? std::make_unique<T>(*entry) : nullptr);
  }
  COwningList& operator=(const COwningList& other) {
    if (this != &other) COwningList(other).entries_.swap(entries_);
    return *this;
  }
  ~COwningList() { RemoveAll(); }

  int GetCount() const { return static_cast<int>(entries_.size()); }

  /// Null outside the list.
  T* GetAt(int index) { return At(index); }
  const T* GetAt(int index) const { return At(index); }
  T* operator[](int index) { return At(index); }
  const T* operator[](int index) const { return At(index); }

  /// The index of the first entry that matches, -1 when none does. Null entries are passed over.
  template <class Predicate>
  int IndexOf(const Predicate& matches) const {
    for (int index = 0; index < GetCount(); ++index) {
      if (entries_[index] && matches(*entries_[index])) return index;
    }
    return -1;
  }

  /// Appends a copy, or nothing when there is no memory for one.
  void Add(const T& entry) {
    try {
      Adopt(std::make_unique<T>(entry));
    } catch (const std::bad_alloc&) {
    }
  }
  T* Adopt(std::unique_ptr<T> entry) { return entries_.emplace_back(std::move(entry)).get(); }

  /// False outside the list. The entry has left the list by the time it is destroyed.
  bool RemoveAt(int index) {
    if (!Has(index)) return false;
    const std::unique_ptr<T> entry = std::move(entries_[index]);
    entries_.erase(entries_.begin() + index);
    return true;
  }
  /// From the last to the first.
  void RemoveAll() {
    while (RemoveAt(GetCount() - 1)) {
    }
  }

 private:
  bool Has(int index) const { return index >= 0 && index < GetCount(); }
  T* At(int index) const { return Has(index) ? entries_[index].get() : nullptr; }

  std::vector<std::unique_ptr<T>> entries_;
};

}  // namespace dqv
