#pragma once

#include "dqv/model/nametable.h"

namespace dqv {

/// Readable names for the input and output points of recorders. Belongs to the client's thread.
class DQV_API CIOManager : public CNameTable {
 public:
  /// The one instance of the process, built on first use.
  static CIOManager* GetData();
  using CNameTable::GetData;

  /// Starts with section [IO] of the settings.
  CIOManager();

  /// "key(name)"
  CString GetFullName(const CString& key) const { return Formatted("%s(%s)", key, GetName(key)); }
  int GetCountIo() const { return static_cast<int>(GetCount()); }

  /// Sets the table's keys in a file that exists, and leaves its other keys alone. Never creates the file. Keys are
  /// matched exactly, as reading does, so keys that differ only in case keep their own lines.
  void WriteFile(const CString& path) const;
};

}  // namespace dqv
