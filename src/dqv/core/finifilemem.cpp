#include "dqv/core/finifilemem.h"

#include "dqv/core/finifile.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/trace.h"

namespace dqv {

void CFIniFileMem::Load(const CString& path) {
  if (path.IsEmpty()) return;
  path_ = path;
  Fill(*ReadProfile(path));
}

void CFIniFileMem::Load(const char* buffer, int length) {
  if (buffer != nullptr && length >= 0) Fill(Profile(CString(buffer, length).Bytes()));
}

void CFIniFileMem::Fill(const Profile& profile) {
  sections_.clear();
  for (const Profile::Section& section : profile.Sections()) {
    if (section.name.empty()) continue;
    auto& values = sections_[section.name];
    // Asking by name, not walking the lines, gives a twin the value that a read of the file would give it.
    for (const Profile::Entry& entry : profile.Entries(section.name)) {
      const Profile::Entry* first = profile.FindEntry(section.name, entry.key);
      values.emplace(entry.key, CutToSize(first != nullptr ? first->value : "", CFIniFile::kLongestValue));
    }
  }
}

CString CFIniFileMem::GetData(const CString& section, const CString& key, const CString& defaultValue) const {
  const auto values = sections_.find(section);
  if (values == sections_.end()) return defaultValue;
  const auto value = values->second.find(key);
  return value == values->second.end() ? defaultValue : value->second;
}

int CFIniFileMem::GetData(const CString& section, const CString& key, int defaultValue) const {
  const CString text = GetData(section, key, "");
  return text.IsEmpty() ? defaultValue : ToInt(text);
}

double CFIniFileMem::GetData(const CString& section, const CString& key, double defaultValue) const {
  const CString text = GetData(section, key, "");
  return text.IsEmpty() ? defaultValue : ToDouble(text);
}

int CFIniFileMem::SetData(const CString& section, const CString& key, const CString& value) {
  if (!WriteProfileValue(path_, section, key, value)) return 0;
  sections_[section][key] = value;
  return 1;
}

int CFIniFileMem::SetData(const CString& section, const CString& key, int value) {
  return SetData(section, key, Formatted("%d", value));
}

int CFIniFileMem::SetData(const CString& section, const CString& key, double value) {
  return SetData(section, key, Formatted("%f", value));
}

void CFIniFileMem::GetDataSection(CStringArray& names) const {
  names.RemoveAll();
  for (const auto& [name, values] : sections_) names.Add(name);
}

void CFIniFileMem::GetDataEntry(const CString& section, CStringArray& keys) const {
  const auto values = sections_.find(section);
  keys.RemoveAll();
  if (values == sections_.end()) return;
  for (const auto& [key, value] : values->second) {
    keys.Add(key);
    DebugTrace("\nCMS_: %s ", key);
  }
}

}  // namespace dqv
