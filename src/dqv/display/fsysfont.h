#pragma once

#include "dqv/platform/ui/font.h"

namespace dqv {

class DQV_API CFSysFont {
 public:
  /// Makes the font from a section of `LOGFONT` fields: the one named by [System] UserFont, or else `defaultSection`;
  /// and when that has no typeface, the one named by [System] DefaultFont.
  ///
  /// A missing INI file leaves the font alone, and no usable section leaves it deleted. The result is also FALSE when
  /// no font file is named after the typeface, but then the font has been made and can be used.
  static BOOL GetFont(const CString& iniPath, CFont* font, const CString& defaultSection);
};

}  // namespace dqv
