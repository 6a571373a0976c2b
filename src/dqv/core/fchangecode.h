#pragma once

#include "dqv/platform/base/types.h"

namespace dqv {

/// Code-page conversion into a caller's buffer, terminating zero included. Both return 1, or 0 for a null pointer. New
/// code is better served by `Utf8ToAnsi` and `AnsiToUtf8`, which need no buffer.
class DQV_API CFChangeCode {
 public:
  /// The result is never longer than the source.
  static int UTF8_TO_ANSI(const char* utf8Text, char* ansiBuffer);
  /// Allow three bytes for each byte of the source.
  static int ANSI_TO_UTF8(const char* ansiText, char* utf8Buffer);
};

}  // namespace dqv
