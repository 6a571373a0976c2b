#include "textarena.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace dqv {

char* TextArena::Extend(char*& text, std::uint32_t& size, std::size_t more) {
  constexpr std::size_t kBlockSize = 1 << 20;
  if (size + more > UINT32_MAX) throw std::bad_alloc();
  if (text == nullptr || text != latest_ || static_cast<std::size_t>(end_ - top_) < more) {
    const std::size_t whole = size + more;
    if (static_cast<std::size_t>(end_ - top_) < whole) {
      // Twice what a long string needs, so that it grows in place from then on: a save costs a small multiple of its
      // text, not a copy of the whole for each value added.
      const std::size_t blockSize = std::max(kBlockSize, 2 * whole);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
      top_ = blocks_.back().get();
      end_ = top_ + blockSize;
    }
    if (size != 0) std::memcpy(top_, text, size);
    text = latest_ = top_;
    top_ += size;
  }
  char* const at = top_;
  top_ += more;
  size += static_cast<std::uint32_t>(more);
  return at;
}

void TextArena::Clear() {
  blocks_.clear();
  latest_ = top_ = end_ = nullptr;
}

}  // namespace dqv
