/*
 * Wraps `std::vector` with `int` sizes and indexes, checks access by index through `at`, and
 * offers only constant iterators.
 */
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

namespace dqv {

/// A list that grows. An index outside it throws `std::out_of_range`.
template <class Item>
class CArray {
 public:
  using value_type = Item;
  using const_iterator = typename std::vector<Item>::const_iterator;

  CArray() = default;
  CArray(std::initializer_list<Item> items) : items_(items) {}
  bool operator==(const CArray&) const = default;

  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  bool IsEmpty() const { return items_.empty(); }

  // A negative index is caught as well: -1 becomes the largest `std::size_t`, and `at` throws.
  const Item& GetAt(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  const Item& operator[](int index) const { return GetAt(index); }
  Item& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }

  /// Returns the new item's index.
  int Add(Item item) {
    // May move the items to new memory, which ends earlier references and iterators.
    items_.push_back(std::move(item));
    return GetSize() - 1;
  }
  void RemoveAll() { items_.clear(); }

  // Items can be changed through the non-constant `operator[]`, but not in a range-based loop.
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
};

}  // namespace dqv
