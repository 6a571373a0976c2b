#pragma once

// minizip 1.1 overlooks an entry's 64-bit sizes and position where `long` has 64 bits. Every entry beyond 4 GiB has
// them, and some tools write them for small ones too.

#include <cstdint>
#include <istream>
#include <optional>

#include "dqv/platform/base/internal/save.h"

namespace dqv {

struct WideZipEntry {
  std::uint64_t flags;
  std::uint64_t method;
  std::uint64_t checksum;
  std::uint64_t packedSize;
  std::uint64_t size;
  std::uint64_t position;
};

/// From the directory's header at `offset`. Nothing for an entry without a 64-bit field.
std::optional<WideZipEntry> ReadWideZipEntry(std::istream& archive, std::uint64_t offset);

/// True when the content went to the file with its declared size and checksum. Does not commit.
bool UnpackWideZipEntry(std::istream& archive, const WideZipEntry& entry, FileReplacement& file);

}  // namespace dqv
