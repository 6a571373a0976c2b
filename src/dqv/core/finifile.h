#pragma once

#include "dqv/core/observerlist.h"
#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/geometry.h"

namespace dqv {

class DQV_API IMsgFIniFile {
 public:
  virtual void OnIniDataChange(CString section, CString key, CString value) = 0;
  virtual ~IMsgFIniFile() = default;
};

/// Typed access to one INI file on disk. Reads never fail: what is missing gives the default. Writes return 1 or 0, and
/// refuse a name or value that would break out of its line. Any thread may read and write; the path and the observers
/// belong to one.
class DQV_API CFIniFile {
 public:
  /// Longer values are cut by the reads of this class.
  static constexpr int kLongestValue = 1023;

  CFIniFile() = default;
  CFIniFile(const char* path) : path_(path) {}
  CFIniFile(const CFIniFile&) = default;
  CFIniFile& operator=(const CFIniFile&) = default;
  virtual ~CFIniFile() = default;

  /// 0 for a null path. The file need not exist.
  int SetPathName(const char* path);
  const CString& GetPathName() const { return path_; }

  /// A value that is present but empty is the empty text, and for all other types the default.
  CString GetDataString(const char* section, const char* key, const char* defaultValue) const;
  int GetDataInt(const char* section, const char* key, int defaultValue) const;
  double GetDataDouble(const char* section, const char* key, double defaultValue) const;
  DWORD GetDataColor(const char* section, const char* key, DWORD defaultValue) const;
  CPoint GetDataCPoint(const char* section, const char* key, CPoint defaultValue) const;
  /// The default when the left edge is missing or -1; any other missing edge is -1.
  CRect GetDataCRect(const char* section, const char* key, CRect defaultValue) const;

  CString GetData(const CString& section, const CString& key, const CString& defaultValue) const;
  int GetData(const CString& section, const CString& key, int defaultValue) const;
  double GetData(const CString& section, const CString& key, double defaultValue) const;

  /// A null value removes the key, and a null key the section.
  int SetData(const char* section, const char* key, const char* value);
  int SetData(const char* section, const char* key, int value);
  int SetData(const char* section, const char* key, double value);
  int SetData(const char* section, const char* key, DWORD colour);
  int SetData(const char* section, const char* key, CPoint point);
  /// Writes KEY_Rect_Left, KEY_Rect_Top, KEY_Rect_Right and KEY_Rect_Bottom: all four or none.
  int SetData(const char* section, const char* key, CRect rect);

  /// A read followed by a write; another writer may come between them.
  int IncreaseProfileInt(const char* section, const char* key, int delta);
  int AppendProfileString(const char* section, const char* key, const char* text);

  int DelSession(const char* section);
  int DelSessionKey(const char* section, const char* key);

  /// Fill the array in file order and return its size. A line without '=' gives an empty key.
  DWORD GetDataSectionNames(CStringArray& names) const;
  DWORD GetDataSection(const char* section, CStringArray& keys) const;

  /// Observers are not owned. They hear of a change only through `DataChange`, which no write calls by itself.
  void AddMsg(IMsgFIniFile* observer);
  void DelMsg(IMsgFIniFile* observer);
  int FindMsg(IMsgFIniFile* observer) const;
  void DataChange(const CString& section, const CString& key, const CString& value);

 private:
  CString path_;
  ObserverList<IMsgFIniFile> observers_;
};

}  // namespace dqv
