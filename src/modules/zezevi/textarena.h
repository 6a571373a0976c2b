#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dqv {

/// Byte strings that stay where they are made, in large blocks. A string can grow in place while it is the latest, and
/// a string that outgrows a block moves to one of twice its size.
class TextArena {
 public:
  /// Makes room for `more` bytes after the `size` bytes at `text`, moving those when they cannot grow where they are,
  /// and returns where the new bytes go.
  char* Extend(char*& text, std::uint32_t& size, std::size_t more);
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* latest_ = nullptr;
  char* top_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace dqv
