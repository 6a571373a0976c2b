#pragma once

#include "dqv/model/nametable.h"

namespace dqv {

/// The display names of the alarm types that a user has defined.
class DQV_API CUserAlarmType : public CNameTable {
 public:
  int GetDataCount() const { return static_cast<int>(GetCount()); }

  void ReadFile(const CString& path);
  using CNameTable::ReadFile;
  /// Replaces the whole file in one save, or removes it when the table is empty.
  void WriteFile(const CString& path) const;
};

}  // namespace dqv
