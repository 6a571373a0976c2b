#pragma once

#include "dqv/platform/base/types.h"

namespace dqv {

/// Zip archives, of any size and in constant memory. Both operations create the folders they write into, and return 1
/// only when everything was done. Names inside an archive have at most 259 bytes.
class DQV_API CFZip {
 public:
  /// Packs one file, or a folder's content except names that begin with a dot. Entries are not compressed, and their
  /// names are ANSI text with backslashes. When part of the source cannot be read, an earlier archive is kept; if there
  /// is none, the rest of the source is still packed.
  static int ZipCompress(const char* source, const char* archive);

  /// Stops at the first entry that is damaged, cannot be written or would land outside the folder. Files unpacked until
  /// then stay, each of them whole.
  static int ZipExtract(const char* archive, const char* folder);
};

}  // namespace dqv
