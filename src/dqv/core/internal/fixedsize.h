#pragma once

// Containers for code that runs during a crash, when the heap may be damaged or locked. They start as all zeros, so a
// large static one costs nothing until it is used.

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace dqv {

/// A text of at most `kCapacity` bytes. What does not fit is cut off.
template <std::size_t kCapacity>
class FixedText {
 public:
  constexpr FixedText() = default;
  FixedText(std::string_view text) { *this += text; }
  FixedText(const char* text) { *this += text; }

  FixedText& operator+=(std::string_view text) {
    size_ += text.copy(bytes_.data() + size_, kCapacity - size_);
    bytes_[size_] = '\0';
    return *this;
  }

  /// Only for whole numbers, characters and narrow texts, which the C library formats without allocating.
  [[gnu::format(printf, 2, 3)]] void AppendFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(bytes_.data() + size_, bytes_.size() - size_, format, arguments);
    va_end(arguments);
    size_ = std::min(size_ + std::max(wanted, 0), kCapacity);
  }

  bool IsEmpty() const { return size_ == 0; }
  const char* Terminated() const { return bytes_.data(); }
  std::string_view View() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kCapacity + 1> bytes_{};
  std::size_t size_ = 0;
};

/// A list of at most `kCapacity` items. Further ones are dropped.
template <class Item, std::size_t kCapacity>
class FixedList {
 public:
  void Add(const Item& item) {
    if (!IsFull()) items_[size_++] = item;
  }

  bool IsFull() const { return size_ == kCapacity; }
  const Item* data() const { return items_.data(); }
  std::size_t size() const { return size_; }
  const Item* begin() const { return data(); }
  const Item* end() const { return data() + size_; }

 private:
  std::array<Item, kCapacity> items_{};
  std::size_t size_ = 0;
};

}  // namespace dqv
