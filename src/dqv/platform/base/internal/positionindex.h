#pragma once

// A set of names, each standing for the position of the first of its kind in a list that the caller keeps. The table
// is flat: a lookup in a large list costs one probe of memory for most names, where a hash node for each would cost
// several, and the names are not copied. Two names never count as one unless they compare equal: equal hashes alone
// only lead to that comparison.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dqv/platform/base/internal/text.h"

namespace dqv {

class PositionIndex {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  /// Names that differ only in ASCII case are one name unless `isExact`.
  explicit PositionIndex(bool isExact = false) : isExact_(isExact) {}

  /// Makes room for `count` names at once, which spares the table its growing in steps.
  void Reserve(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    if (size > slots_.size()) Grow(size);
  }

  /// Asks for the memory where `name` would be, for an `Add` or `Find` a little later: in a table larger than the
  /// processor's caches, names taken one after the other would otherwise each wait for memory in turn.
  void Prefetch(std::string_view name) const {
    if (slots_.empty()) return;
    // Volatile, since GCC drops a prefetch whose address comes out of a loop.
    asm volatile("prefetcht0 %0" : : "m"(slots_[Hash(name) & (slots_.size() - 1)]));
  }

  /// The position of the first name equal to `name`; `position` itself, now taken in, when there is none.
  /// `nameAt(p)` gives the name at each position taken in before.
  template <class NameAt>
  std::size_t Add(std::string_view name, std::size_t position, const NameAt& nameAt) {
    if (2 * (count_ + 1) > slots_.size()) Grow(std::max<std::size_t>(16, 2 * slots_.size()));
    const std::uint32_t hash = Hash(name);
    Slot& slot = slots_[SlotOf(name, hash, nameAt)];
    if (slot.positionAfter != 0) return slot.positionAfter - 1;
    slot = {hash, static_cast<std::uint32_t>(position + 1)};
    ++count_;
    return position;
  }

  /// The position of the first name equal to `name`, or `npos`.
  template <class NameAt>
  std::size_t Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return npos;
    const Slot& slot = slots_[SlotOf(name, Hash(name), nameAt)];
    return slot.positionAfter == 0 ? npos : slot.positionAfter - 1;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t positionAfter = 0;  ///< 0 for a free slot.
  };

  std::uint32_t Hash(std::string_view name) const {
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : name) {
      if (!isExact_ && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // The last bytes of similar names reach only the high bits; slots are taken from the low ones.
    hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdULL;
    hash = (hash ^ (hash >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    return static_cast<std::uint32_t>(hash ^ (hash >> 33));
  }

  template <class NameAt>
  std::size_t SlotOf(std::string_view name, std::uint32_t hash, const NameAt& nameAt) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.positionAfter == 0) return at;
      if (slot.hash != hash) continue;
      const std::string_view other = nameAt(slot.positionAfter - 1);
      if (isExact_ ? other == name : EqualsNoCase(other, name)) return at;
    }
  }

  void Grow(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.positionAfter == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].positionAfter != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  bool isExact_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace dqv
