#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

struct ProfileValue;

/// Display names by key, filed as section [Data] of an INI file.
class DQV_API CNameTable : public CBaseDataInfo<SBaseDataInfo> {
 public:
  /// A key that is there keeps its name. An empty name becomes the key.
  void AddName(const CString& key, const CString& name);
  /// An unknown key is ignored, and has the empty name.
  void SetName(const CString& key, const CString& name);
  void DeleteName(const CString& key) { DeleteData(key); }
  CString GetName(const CString& key) const;

  /// 0, with both texts emptied, outside the table.
  int GetData(int index, CString& key, CString& name) const;
  using CBaseDataInfo::GetData;

  /// Renames the keys that are there and adds the others.
  void ReadFile(const CString& path);
  using CBaseDataInfo::ReadFile;

 protected:
  static constexpr std::string_view kSection = "Data";

  /// The table as it stands in the file.
  std::vector<ProfileValue> FileEntries() const;
};

}  // namespace dqv
