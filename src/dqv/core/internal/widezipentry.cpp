/*
 * Reads and unpacks zip entries that have 64-bit sizes or positions. `ReadWideZipEntry` decodes a
 * directory header and puts the wide numbers in place of the 32-bit ones; `UnpackWideZipEntry`
 * takes that record, finds the data behind the local header and passes it to the file chunk by
 * chunk, inflated or as stored. Every read goes through `BytesAt`, which seeks for itself, so it
 * does not matter where an earlier read left the stream.
 */
#include "dqv/core/internal/widezipentry.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "dqv/core/internal/zipformat.h"

namespace dqv {
namespace {

/// Fewer bytes at the end of the archive and after an error.
std::string BytesAt(std::istream& archive, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(size, '\0');
  // A read that hit the end leaves the stream failed, and seeking would then do nothing.
  archive.clear();
  archive.seekg(static_cast<std::streamoff>(offset)).read(bytes.data(), std::ssize(bytes));
  bytes.resize(static_cast<std::size_t>(archive.gcount()));
  return bytes;
}

/// Little-endian. Bytes that are missing count as 0.
std::uint64_t NumberAt(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::uint64_t number = 0;
  // Runs from the last byte down, as that is the most significant: 34 12 gives 0x1234. An offset
  // beyond the end skips the loop and gives 0.
  for (std::size_t at = std::min(offset + size, bytes.size()); at > offset; --at) {
    number = number << 8 | static_cast<BYTE>(bytes[at - 1]);
  }
  return number;
}

std::string_view WideFields(std::string_view extra) {
  constexpr std::uint64_t kWideId = 1;
  while (extra.size() >= 4) {
    // Each extra field is a two-byte id, a two-byte length and the content. `substr` cuts a length
    // that is too large down to what is there, so the `remove_prefix` below stays within the text.
    const std::string_view content = extra.substr(4, NumberAt(extra, 2, 2));
    if (NumberAt(extra, 0, 2) == kWideId) return content;
    extra.remove_prefix(4 + content.size());
  }
  return {};
}

Bytef* BufferOf(std::string& bytes) { return reinterpret_cast<Bytef*>(bytes.data()); }

/// Hands all that `packed` yields to `take`, and stops when that answers false.
template <class Take>
bool Inflate(z_stream& stream, std::string& packed, const Take& take) {
  stream.next_in = BufferOf(packed);
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string plain;
  do {
    plain.resize(kZipChunkSize);
    stream.next_out = BufferOf(plain);
    stream.avail_out = kZipChunkSize;
    const int status = inflate(&stream, Z_NO_FLUSH);
    plain.resize(kZipChunkSize - stream.avail_out);
    // `Z_BUF_ERROR` is no failure here: it comes when the round before filled the buffer exactly
    // and nothing is left to yield. A buffer that is not full ends the loop, as the input is then
    // used up.
    if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || !take(plain)) return false;
  } while (stream.avail_out == 0);
  return true;
}

}  // namespace

std::optional<WideZipEntry> ReadWideZipEntry(std::istream& archive, std::uint64_t offset) {
  const std::string header = BytesAt(archive, offset, kZipDirectoryHeaderSize);
  // A header cut off before the signature fails here too.
  if (!header.starts_with("PK\1\2")) return std::nullopt;
  WideZipEntry entry{.flags = NumberAt(header, 8, 2),
                     .method = NumberAt(header, 10, 2),
                     .checksum = NumberAt(header, 16, 4),
                     .packedSize = NumberAt(header, 20, 4),
                     .size = NumberAt(header, 24, 4),
                     .position = NumberAt(header, 42, 4)};
  const std::string extra = BytesAt(archive, offset + header.size() + NumberAt(header, 28, 2), NumberAt(header, 30, 2));
  const std::string_view fields = WideFields(extra);
  std::size_t used = 0;
  // The wide numbers stand in this order, and only for fields whose 32-bit value is all ones. If
  // just the size and the position are, the size takes bytes 0 to 7 and the position 8 to 15.
  for (std::uint64_t* value : {&entry.size, &entry.packedSize, &entry.position}) {
    if (*value != UINT32_MAX || used + 8 > fields.size()) continue;
    *value = NumberAt(fields, used, 8);
    used += 8;
  }
  return used > 0 ? std::optional(entry) : std::nullopt;
}

bool UnpackWideZipEntry(std::istream& archive, const WideZipEntry& entry, FileReplacement& file) {
  constexpr std::uint64_t kLocalHeaderSize = 30;
  constexpr std::uint64_t kEncrypted = 1;
  constexpr std::uint64_t kStored = 0;
  const std::string header = BytesAt(archive, entry.position, kLocalHeaderSize);
  if (!header.starts_with("PK\3\4") || (entry.flags & kEncrypted) != 0) return false;
  z_stream stream{};
  // Negative window bits mean raw deflate data, since zip entries have no zlib header. A stored
  // entry sets up the stream as well, so the cleanup below fits both methods.
  if ((entry.method != kStored && entry.method != Z_DEFLATED) || inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    return false;
  const std::unique_ptr<z_stream, int (*)(z_stream*)> streamOwner(&stream, inflateEnd);

  uLong checksum = 0;
  const auto take = [&](std::string& plain) {
    checksum = crc32_z(checksum, BufferOf(plain), plain.size());
    // Checking before writing stops data that outgrows the declared size. It also keeps the
    // position from passing `entry.size`, so for a file begun at 0 the unsigned difference cannot
    // wrap.
    return plain.size() <= entry.size - file.Position() && file.Write(plain);
  };
  // The lengths of the name and the extra field come from the local header, because its extra
  // field may differ from the directory's.
  const std::uint64_t start = entry.position + kLocalHeaderSize + NumberAt(header, 26, 2) + NumberAt(header, 28, 2);
  for (std::uint64_t done = 0; done < entry.packedSize;) {
    std::string packed =
        BytesAt(archive, start + done, std::min<std::uint64_t>(entry.packedSize - done, kZipChunkSize));
    // An empty read means that the archive ends too early; without this test the loop would make
    // no progress.
    if (packed.empty() || !(entry.method == kStored ? take(packed) : Inflate(stream, packed, take))) return false;
    done += packed.size();
  }
  // Catches content that is too short, which the check in `take` lets through, and content that is
  // altered.
  return file.Position() == entry.size && checksum == entry.checksum;
}

}  // namespace dqv
