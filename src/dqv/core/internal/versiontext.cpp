/*
 * Words a program's version as one line, in one form for major version 0 and another for the rest,
 * and does so for the running program if it defines its version.
 */
#include "dqv/core/internal/versiontext.h"

namespace dqv {

// Being weak, the symbol may stay undefined without failing the link. Its address is then null,
// which `RunningProgramVersionText` tests before reading it.
[[gnu::weak]] extern const ProgramVersion g_programVersion;

FixedText<255> VersionText(const ProgramVersion& version) {
  FixedText<255> text = version.productName != nullptr ? version.productName : "";
  if (version.major == 0) {
    text.AppendFormat(" Beta %d.%d", version.minor, version.build);
    if (version.revision != 0) text.AppendFormat(" beta %d", version.revision);
    return text;
  }

  text.AppendFormat(" version %d.%d", version.major, version.minor);
  if (version.build != 0) text.AppendFormat(".%d", version.build);
  // The last two digits are a beta number and take precedence: 203 gives " beta 3".
  if (version.revision % 100 != 0) {
    text.AppendFormat(" beta %d", version.revision % 100);
  } else if (version.revision != 0) {
    // Whole hundreds become a letter: 200 gives 'a' + 2 - 1, which is b.
    text.AppendFormat("%c", 'a' + version.revision / 100 - 1);
  }
  return text;
}

FixedText<255> RunningProgramVersionText() { return &g_programVersion != nullptr ? VersionText(g_programVersion) : ""; }

}  // namespace dqv
