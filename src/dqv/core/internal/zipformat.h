#pragma once

#include <cstddef>

namespace dqv {

inline constexpr std::size_t kLongestZipName = 259;
inline constexpr unsigned long kZipFolderAttribute = 0x10;
inline constexpr std::size_t kZipChunkSize = 256 << 10;

}  // namespace dqv
