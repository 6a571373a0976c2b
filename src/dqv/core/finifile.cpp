#include "dqv/core/finifile.h"

#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

CString EdgeKey(const char* key, const char* edge) { return Formatted("%s_Rect_%s", key, edge); }

}  // namespace

int CFIniFile::SetPathName(const char* path) {
  if (path == nullptr) return 0;
  path_ = path;
  return 1;
}

CString CFIniFile::GetDataString(const char* section, const char* key, const char* defaultValue) const {
  const auto profile = ReadProfile(path_);
  const Profile::Entry* entry = section != nullptr && key != nullptr ? profile->FindEntry(section, key) : nullptr;
  if (entry != nullptr) return CutToSize(entry->value, kLongestValue);

  const std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
  return CutToSize(fallback.substr(0, fallback.find_last_not_of(' ') + 1), kLongestValue);
}

int CFIniFile::GetDataInt(const char* section, const char* key, int defaultValue) const {
  const CString text = GetDataString(section, key, "");
  return text.IsEmpty() ? defaultValue : ToInt(text);
}

double CFIniFile::GetDataDouble(const char* section, const char* key, double defaultValue) const {
  const CString text = GetDataString(section, key, "");
  return text.IsEmpty() ? defaultValue : ToDouble(text);
}

DWORD CFIniFile::GetDataColor(const char* section, const char* key, DWORD defaultValue) const {
  const CString text = GetDataString(section, key, "");
  const std::string_view red = FieldAt(text, ',', 0);
  const std::string_view green = FieldAt(text, ',', 1);
  const std::string_view blue = FieldAt(text, ',', 2);
  return red.empty() || green.empty() || blue.empty() ? defaultValue : RGB(ToInt(red), ToInt(green), ToInt(blue));
}

CPoint CFIniFile::GetDataCPoint(const char* section, const char* key, CPoint defaultValue) const {
  const CString text = GetDataString(section, key, "");
  const std::string_view x = FieldAt(text, ',', 0);
  const std::string_view y = FieldAt(text, ',', 1);
  return x.empty() || y.empty() ? defaultValue : CPoint(ToInt(x), ToInt(y));
}

CRect CFIniFile::GetDataCRect(const char* section, const char* key, CRect defaultValue) const {
  const auto edge = [&](const char* name) { return GetDataInt(section, EdgeKey(key, name), -1); };
  const CRect rect{edge("Left"), edge("Top"), edge("Right"), edge("Bottom")};
  return rect.left == -1 ? defaultValue : rect;
}

CString CFIniFile::GetData(const CString& section, const CString& key, const CString& defaultValue) const {
  return GetDataString(section, key, defaultValue);
}

int CFIniFile::GetData(const CString& section, const CString& key, int defaultValue) const {
  return GetDataInt(section, key, defaultValue);
}

double CFIniFile::GetData(const CString& section, const CString& key, double defaultValue) const {
  return GetDataDouble(section, key, defaultValue);
}

int CFIniFile::SetData(const char* section, const char* key, const char* value) {
  if (section == nullptr) return 0;
  if (key == nullptr) return DeleteProfileSection(path_, section);
  if (value == nullptr) return DeleteProfileKey(path_, section, key);
  return WriteProfileValue(path_, section, key, value);
}

int CFIniFile::SetData(const char* section, const char* key, int value) {
  return SetData(section, key, Formatted("%d", value));
}

int CFIniFile::SetData(const char* section, const char* key, double value) {
  return SetData(section, key, Formatted("%f", value));
}

int CFIniFile::SetData(const char* section, const char* key, DWORD colour) {
  return SetData(section, key, Formatted("%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

int CFIniFile::SetData(const char* section, const char* key, CPoint point) {
  return SetData(section, key, Formatted("%d,%d", point.x, point.y));
}

int CFIniFile::SetData(const char* section, const char* key, CRect rect) {
  if (section == nullptr || key == nullptr) return 0;
  const auto edge = [&](const char* name, LONG at) { return ProfileValue{EdgeKey(key, name), Formatted("%d", at)}; };
  return WriteProfileValues(
      path_, section,
      {edge("Left", rect.left), edge("Top", rect.top), edge("Right", rect.right), edge("Bottom", rect.bottom)});
}

int CFIniFile::IncreaseProfileInt(const char* section, const char* key, int delta) {
  if (key == nullptr) return 0;
  return SetData(section, key, static_cast<int>(std::int64_t{GetDataInt(section, key, 0)} + delta));
}

int CFIniFile::AppendProfileString(const char* section, const char* key, const char* text) {
  if (section == nullptr || key == nullptr) return 0;
  const auto profile = ReadProfile(path_);
  const Profile::Entry* entry = profile->FindEntry(section, key);
  return SetData(section, key, CString(entry != nullptr ? entry->value : "") + text);
}

int CFIniFile::DelSession(const char* section) { return section != nullptr && DeleteProfileSection(path_, section); }

int CFIniFile::DelSessionKey(const char* section, const char* key) {
  return section != nullptr && key != nullptr && DeleteProfileKey(path_, section, key);
}

DWORD CFIniFile::GetDataSectionNames(CStringArray& names) const {
  names.RemoveAll();
  const auto profile = ReadProfile(path_);
  for (const Profile::Section& section : profile->Sections()) {
    if (!section.name.empty()) names.Add(section.name);
  }
  return static_cast<DWORD>(names.GetSize());
}

DWORD CFIniFile::GetDataSection(const char* section, CStringArray& keys) const {
  const CString name = section;  // It may point into `keys`.
  keys.RemoveAll();
  const auto profile = ReadProfile(path_);
  for (const Profile::Entry& entry : profile->Entries(name)) keys.Add(entry.key);
  return static_cast<DWORD>(keys.GetSize());
}

void CFIniFile::AddMsg(IMsgFIniFile* observer) {
  if (!FindMsg(observer)) observers_.Add(observer);
}

void CFIniFile::DelMsg(IMsgFIniFile* observer) { observers_.Remove(observer); }

int CFIniFile::FindMsg(IMsgFIniFile* observer) const { return observers_.Contains(observer); }

void CFIniFile::DataChange(const CString& section, const CString& key, const CString& value) {
  observers_.TellAll([&](IMsgFIniFile& observer) { observer.OnIniDataChange(section, key, value); });
}

}  // namespace dqv
