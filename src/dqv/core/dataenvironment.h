#pragma once

#include <atomic>

#include "dqv/core/finifile.h"

namespace dqv {

/// Where the program and its user's data live, and the settings in two layers: the installer's `program.ini` (or
/// `program.dat`) beside the program, and the user's `config.ini` in the configuration folder.
///
/// Every folder ends in a backslash. Any thread may use the settings and the flags and read the folders; `Init` and
/// assignment belong to the client's thread.
class DQV_API CDataEnvironment {
 public:
  /// The one instance of the process, built on first use.
  static CDataEnvironment* GetData();

  /// Creates the configuration and temporary folders: beside the running program, or under the user's application-data
  /// folder and the program's name when the program layer has [System] UserDir=1.
  CDataEnvironment();
  /// As if the program lay in that folder. Assign one to `*GetData()` at the start to move the whole environment.
  explicit CDataEnvironment(const CString& programFolder);

  /// Remembers the log-in and creates its user folder. An empty address means a local log-in. The key stays in memory.
  void Init(const CString& user, const CString& key, const CString& address);

  CString GetPathExe() const { return programFolder_; }
  CString GetPathConfigMain() const { return configFolder_; }
  CString GetPathTemp() const { return tempFolder_; }
  /// Empty before `Init`.
  CString GetPathUser() const { return userFolder_; }
  CString GetUser() const { return user_; }
  CString GetKey() const { return key_; }
  CString GetAddress() const { return address_; }

  /// The language in force at the start; `SetLanguage` only takes effect at the next one.
  CString GetLanguage() const { return language_; }
  CString GetLanguageSource() const { return languageSource_; }
  void SetLanguage(const CString& language);

  void SetProgramExit() { isProgramExit_.value = 1; }
  int GetIsProgramExit() const { return isProgramExit_.value; }
  void SetIsLocal(int isLocal) { isLocal_.value = isLocal; }
  int GetIsLocal() const { return isLocal_.value; }

  /// The user layer's value unless that is empty, else the program layer's, else the default.
  CString GetIniData(const CString& section, const CString& key, const CString& defaultValue) const;
  int GetIniData(const CString& section, const CString& key, int defaultValue) const;
  double GetIniData(const CString& section, const CString& key, double defaultValue) const;
  /// The section's keys in the user layer, or in the program layer when that has none. Always returns 1.
  int GetSessionItems(const CString& section, CStringArray& items) const;

  /// Writes to the program layer.
  int SetIniData(const CString& section, const CString& key, const CString& value);

  void SetIniDataUser(const CString& section, const CString& key, const CString& value);
  void SetIniDataUser(const CString& section, const CString& key, int value);
  void SetIniDataUser(const CString& section, const CString& key, double value);
  void DelSessionUser(const CString& section);
  void DelSessionIdUser(const CString& section, const CString& key);

  /// One layer on its own.
  const CFIniFile& GetProgramSettings() const { return programSettings_; }
  const CFIniFile& GetUserSettings() const { return userSettings_; }

 private:
  /// Shared between threads, yet copied with the rest.
  struct Flag {
    explicit Flag(int initial) : value(initial) {}
    Flag(const Flag& other) : value(other.value.load()) {}
    Flag& operator=(const Flag& other) {
      value = other.value.load();
      return *this;
    }

    std::atomic<int> value;
  };

  CString programFolder_;
  CString configFolder_;
  CString user_;
  CString key_;
  CString address_;
  CString tempFolder_;
  CString userFolder_;
  Flag isProgramExit_{0};
  Flag isLocal_{1};
  CString language_;
  CString languageSource_;
  CFIniFile programSettings_;
  CFIniFile userSettings_;
};

}  // namespace dqv
