#include "dqv/display/fsysfont.h"

#include "dqv/core/finifile.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

LOGFONT ReadDescription(const CFIniFile& ini, const CString& section) {
  const auto number = [&](const char* key) { return ToInt(ini.GetDataString(section, key, "")); };
  const auto byte = [&](const char* key) { return static_cast<BYTE>(number(key)); };
  LOGFONT font{.lfHeight = number("lfHeight"),
               .lfWidth = number("lfWidth"),
               .lfEscapement = number("lfEscapement"),
               .lfOrientation = number("lfOrientation"),
               .lfWeight = number("lfWeight"),
               .lfItalic = byte("lfItalic"),
               .lfUnderline = byte("lfUnderline"),
               .lfStrikeOut = byte("lfStrikeOut"),
               .lfCharSet = byte("lfCharSet"),
               .lfOutPrecision = byte("lfOutPrecision"),
               .lfClipPrecision = byte("lfClipPrecision"),
               .lfQuality = byte("lfQuality"),
               .lfPitchAndFamily = byte("lfPitchAndFamily")};
  CutToSize(ini.GetDataString(section, "lfFaceName", ""), LF_FACESIZE - 1).copy(font.lfFaceName, LF_FACESIZE - 1);
  return font;
}

}  // namespace

BOOL CFSysFont::GetFont(const CString& iniPath, CFont* font, const CString& defaultSection) {
  if (font == nullptr || !CFSystemApi::FindFile(iniPath)) return FALSE;
  font->DeleteObject();
  const CFIniFile ini(iniPath);
  for (const CString& section :
       {ini.GetDataString("System", "UserFont", defaultSection), ini.GetDataString("System", "DefaultFont", "")}) {
    const LOGFONT description = ReadDescription(ini, section);
    const CString face = description.lfFaceName;
    if (section.IsEmpty() || face.IsEmpty()) continue;
    font->CreateFontIndirect(&description);
    return HasFontFile({face + ".fon", face + ".ttc", face + ".ttf"});
  }
  return FALSE;
}

}  // namespace dqv
