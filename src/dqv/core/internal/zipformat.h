#pragma once

#include <cstddef>

namespace dqv {

inline constexpr std::size_t kLongestZipName = 259;
inline constexpr unsigned long kZipFolderAttribute = 0x10;
/// The most that the plain end record can count. Without the 64-bit records it may stand for more.
inline constexpr std::size_t kLargestZipCount = 0xFFFF;
inline constexpr std::size_t kZipDirectoryHeaderSize = 46;
inline constexpr std::size_t kZipChunkSize = 256 << 10;

}  // namespace dqv
