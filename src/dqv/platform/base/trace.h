#pragma once

#include <functional>
#include <string_view>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Receives every diagnostic text, in ANSI, from any thread but one call at a time.
using TraceSink = std::function<void(std::string_view text)>;

/// Replaces the sink and returns the earlier one, which is not called again. An empty sink stands for the default:
/// UTF-8 on standard error in a debug build or under a debugger, and silence otherwise.
DQV_API TraceSink SetTraceSink(TraceSink sink);

/// Hands the text to the sink as it stands. No password, token or connection string may be in it.
DQV_API void WriteTrace(std::string_view text);

/// A format that remembers where it was written.
struct LocatedFormat {
  template <class Text>
  LocatedFormat(const Text& format, const char* atFile = __builtin_FILE(), int atLine = __builtin_LINE())
      : text(format), file(atFile), line(atLine) {}

  std::string_view text;
  const char* file;
  int line;
};

/// Traces "file(line) : " and the formatted text.
template <class... Arguments>
void DebugTrace(LocatedFormat format, const Arguments&... arguments) {
  WriteTrace(Formatted("%s(%d) : %s", format.file, format.line, Formatted(format.text, arguments...)));
}

}  // namespace dqv
