#pragma once

#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

class DQV_API CFString {
 public:
  /// Cuts at the separator. Empty pieces stay, except one at the very end. Always returns 1.
  static int GetStringSession(const CString& text, CStringArray& pieces, char separator);

  /// Cut at commas and skip empty pieces.
  static void Fenge(const CString& text, CStringArray* pieces);
  static void Fenge(const CString& text, std::vector<int>* numbers);

  /// Random letters and digits.
  static CString CreateGuid(int length);

  /// The file's exact bytes. A missing file leaves `text` unchanged; an unreadable one throws `CFileException`.
  static void ReadFile(const CString& path, CString& text);
  /// Throws `CFileException` on failure, and an earlier file is then still whole.
  static void WriteFile(const CString& path, const CString& text);
};

}  // namespace dqv
