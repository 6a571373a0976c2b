#include "dqv/model/nametable.h"

#include "dqv/model/internal/inisection.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/profile.h"

namespace dqv {

void CNameTable::AddName(const CString& key, const CString& name) { AddData({.sId = key, .name = name}); }

void CNameTable::SetName(const CString& key, const CString& name) {
  if (SBaseDataInfo* entry = GetData(key)) entry->name = name;
}

CString CNameTable::GetName(const CString& key) const {
  const SBaseDataInfo* entry = Find(key);
  return entry != nullptr ? entry->name : CString();
}

int CNameTable::GetData(int index, CString& key, CString& name) const {
  const SBaseDataInfo* entry = GetDataByIndex(index);
  key = entry != nullptr ? entry->sId : CString();
  name = entry != nullptr ? entry->name : CString();
  return entry != nullptr;
}

void CNameTable::ReadFile(const CString& path) {
  ForEachIniEntry(path, kSection, [this](std::string_view keyField, std::string_view nameField) {
    const CString key = UnescapeField(keyField);
    if (GetData(key) != nullptr) {
      SetName(key, UnescapeField(nameField));
    } else {
      AddName(key, UnescapeField(nameField));
    }
  });
}

std::vector<ProfileValue> CNameTable::FileEntries() const {
  std::vector<ProfileValue> entries;
  entries.reserve(static_cast<std::size_t>(GetCount()));
  for (const SBaseDataInfo& entry : *this) entries.push_back({ToIniKey(entry.sId), EscapeIniValue(entry.name)});
  return entries;
}

}  // namespace dqv
