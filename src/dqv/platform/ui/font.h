#pragma once

#include <optional>

#include "dqv/platform/base/cstring.h"

namespace dqv {

inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
  LONG lfHeight = 0;  ///< In pixels: of a line when positive, of the characters when negative.
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;  ///< 400 is normal and 700 bold.
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

/// A font for `CDC::TextOut`, which draws with the installed face that comes nearest.
class DQV_API CFont {
 public:
  BOOL CreateFontIndirect(const LOGFONT* description);
  BOOL DeleteObject();
  /// FALSE, with the output unchanged, while the object holds no font.
  BOOL GetLogFont(LOGFONT* description) const;

 private:
  std::optional<LOGFONT> description_;
};

/// Whether the system's or the user's font folders hold, at any depth, a file with one of the names in any case.
DQV_API bool HasFontFile(const CStringArray& fileNames);

}  // namespace dqv
