#pragma once

#include <map>

#include "dqv/platform/base/cstring.h"

namespace dqv {

class Profile;

/// A whole INI file in memory. Unlike in the file, names are compared exactly and listed in sorted order. Belongs to
/// one thread.
class DQV_API CFIniFileMem {
 public:
  /// Replaces the content; a missing file loads as empty. An empty path changes nothing.
  void Load(const CString& path);
  /// Replaces the content by the INI text in the buffer. Writes still go to the file loaded last.
  void Load(const char* buffer, int length);

  /// A stored empty value is the empty text, but the default for a number.
  CString GetData(const CString& section, const CString& key, const CString& defaultValue) const;
  int GetData(const CString& section, const CString& key, int defaultValue) const;
  double GetData(const CString& section, const CString& key, double defaultValue) const;

  /// Writes to the file first. When that fails the result is 0 and the memory is unchanged.
  int SetData(const CString& section, const CString& key, const CString& value);
  int SetData(const CString& section, const CString& key, int value);
  int SetData(const CString& section, const CString& key, double value);

  void GetDataSection(CStringArray& names) const;
  void GetDataEntry(const CString& section, CStringArray& keys) const;

 private:
  void Fill(const Profile& profile);

  CString path_;
  std::map<CString, std::map<CString, CString>> sections_;
};

}  // namespace dqv
