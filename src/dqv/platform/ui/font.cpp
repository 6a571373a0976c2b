/*
 * Stores font descriptions and looks for font files by name. CFont only holds the description,
 * with an empty optional for no font; no font is loaded here.
 */
#include "dqv/platform/ui/font.h"

#include <algorithm>
#include <filesystem>

#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/specialfolder.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

bool HoldsFile(const CString& folder, const CStringArray& fileNames) {
  std::error_code error;
  // With an error code instead of exceptions, a missing folder just ends the loop and counts as
  // not holding the file. Links to folders are not followed.
  fs::recursive_directory_iterator at(ToExactNativePath(folder).str(), fs::directory_options::skip_permission_denied,
                                      error);
  for (; !error && at != end(at); at.increment(error)) {
    const CString name = FromNativePath(Utf8View(at->path().filename().native()));
    if (std::ranges::any_of(fileNames, [&](const CString& wanted) { return EqualsNoCase(name, wanted); })) return true;
  }
  return false;
}

}  // namespace

BOOL CFont::CreateFontIndirect(const LOGFONT* description) {
  if (description == nullptr) return FALSE;
  // Replaces any earlier description. The last byte is forced to zero because a caller may have
  // filled all 32, so at most 31 characters of the name count.
  description_.emplace(*description).lfFaceName[LF_FACESIZE - 1] = '\0';
  return TRUE;
}

BOOL CFont::DeleteObject() { return std::exchange(description_, std::nullopt).has_value(); }

BOOL CFont::GetLogFont(LOGFONT* description) const {
  if (!description_ || description == nullptr) return FALSE;
  *description = *description_;
  return TRUE;
}

bool HasFontFile(const CStringArray& fileNames) {
  const CStringArray folders = {SpecialFolder(CSIDL_FONTS), "/usr/local/share/fonts",
                                SpecialFolder(CSIDL_LOCAL_APPDATA) + "/fonts",
                                SpecialFolder(CSIDL_PROFILE) + "/.fonts"};
  // Stops at the first folder with a match, so later ones are not walked.
  return std::ranges::any_of(folders, [&](const CString& folder) { return HoldsFile(folder, fileNames); });
}

}  // namespace dqv
