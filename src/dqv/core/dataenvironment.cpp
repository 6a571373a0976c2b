/*
 * Works out the program's folders, creates those for configuration and temporary files, and
 * answers settings from a user layer placed over a program layer. The constructor finds the
 * program layer first, because that decides where the user's folders lie, and `Init` later adds a
 * folder for the log-in. Reads fall through from the user's file to the program's, while each
 * write goes to one layer. Failed saves of the user layer are traced and not reported to the
 * caller.
 */
#include "dqv/core/dataenvironment.h"

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

// Any `UserDir` other than 1, or an unknown application-data folder, leads back to the program's
// folder. The result ends in a backslash, so that subfolder names can be appended directly.
CString BaseFolder(const CString& programFolder, const CFIniFile& programSettings) {
  if (programSettings.GetDataInt("System", "UserDir", 0) != 1) return programFolder;
  const CString applicationData = CFSystemApi::GetSpecialFolderPath(CSIDL_APPDATA, FALSE);
  if (applicationData.IsEmpty()) return programFolder;
  return Formatted("%s\\%s\\", applicationData, FileNameOf(FromNativePath(ExecutablePath())));
}

/// A profile value ends at its line, so one with a line end cannot be stored. The trace names the key, never the
/// value, which may be a password.
bool IsWritable(const CFIniFile& file, const CString& section, const CString& key, const CString& value) {
  using namespace std::string_view_literals;
  // The `sv` suffix keeps the NUL in the set of characters; as a plain C string the set would end
  // before it.
  if (FindFirstOf(value, "\r\n\0"sv) == std::string_view::npos) return true;
  WriteTrace(Formatted("\nQv_File: [%s] %s is not written to %s: its value holds a line end ", section, key,
                       file.GetPathName()));
  return false;
}

}  // namespace

CDataEnvironment* CDataEnvironment::GetData() {
  // A local static is built by the first call, and the language guarantees that this happens once
  // even if several threads call together.
  static CDataEnvironment instance;
  return &instance;
}

CDataEnvironment::CDataEnvironment() : CDataEnvironment(CFSystemApi::GetExePath()) {}

CDataEnvironment::CDataEnvironment(const CString& programFolder)
    : programFolder_(WithTrailingSeparator(programFolder)) {
  const CString programIni = programFolder_ + "program.ini";
  programSettings_.SetPathName(CFSystemApi::FindFile(programIni) ? programIni : programFolder_ + "program.dat");

  // Needs the path of `programSettings_` set above, since `UserDir` is read from there.
  const CString baseFolder = BaseFolder(programFolder_, programSettings_);
  configFolder_ = baseFolder + "config\\";
  tempFolder_ = baseFolder + "Temp\\";
  CFSystemApi::DirCreate(configFolder_ + "dvrhub\\");
  CFSystemApi::DirCreate(tempFolder_);
  userSettings_.SetPathName(configFolder_ + "config.ini");

  // Both layers must have their paths by now, as this reads the user's file and then the
  // program's.
  language_ = GetIniData("System", "Language", "Chinese");
  // Stores the language in the user layer, even when it came from the program layer or the
  // default. From then on the user's entry is the one that is found.
  SetLanguage(language_);
  languageSource_ = programSettings_.GetDataString("System", "LanguageSource", language_);
}

void CDataEnvironment::Init(const CString& user, const CString& key, const CString& address) {
  user_ = user;
  key_ = key;
  address_ = address;
  // Address and user name become folder names, hence the conversion. A local log-in gets its
  // folder under `config\Local\`.
  const CString server = address.IsEmpty() ? "Local" : ToSafeFileName(address);
  userFolder_ = Formatted("%s%s\\%s\\", configFolder_, server, ToSafeFileName(user));
  CFSystemApi::DirCreate(userFolder_);
}

void CDataEnvironment::SetLanguage(const CString& language) { SetIniDataUser("System", "Language", language); }

CString CDataEnvironment::GetIniData(const CString& section, const CString& key, const CString& defaultValue) const {
  // An empty user value counts as absent, so a user cannot blank out a setting of the program
  // layer.
  const CString text = userSettings_.GetDataString(section, key, "");
  return text.IsEmpty() ? programSettings_.GetDataString(section, key, defaultValue) : text;
}

int CDataEnvironment::GetIniData(const CString& section, const CString& key, int defaultValue) const {
  // Read as text with an empty default, so that a missing key can be told from a stored 0. With
  // nothing in the user layer, "0" in the program layer and a default of 5, the result is 0.
  const CString text = GetIniData(section, key, "");
  return text.IsEmpty() ? defaultValue : ToInt(text);
}

double CDataEnvironment::GetIniData(const CString& section, const CString& key, double defaultValue) const {
  const CString text = GetIniData(section, key, "");
  return text.IsEmpty() ? defaultValue : ToDouble(text);
}

int CDataEnvironment::GetSessionItems(const CString& section, CStringArray& items) const {
  // The layers are not merged: a single key in the user's section hides the whole section of the
  // program layer.
  if (userSettings_.GetDataSection(section, items) == 0) programSettings_.GetDataSection(section, items);
  return 1;
}

int CDataEnvironment::SetIniData(const CString& section, const CString& key, const CString& value) {
  // A value that cannot be stored gives 0, and the file is not touched.
  return IsWritable(programSettings_, section, key, value) && programSettings_.SetData(section, key, value);
}

void CDataEnvironment::SetIniDataUser(const CString& section, const CString& key, const CString& value) {
  if (IsWritable(userSettings_, section, key, value))
    TraceFailedSave(userSettings_.GetPathName(), userSettings_.SetData(section, key, value));
}

void CDataEnvironment::SetIniDataUser(const CString& section, const CString& key, int value) {
  // The text of a number holds no line end, so `IsWritable` is not needed here.
  TraceFailedSave(userSettings_.GetPathName(), userSettings_.SetData(section, key, value));
}

void CDataEnvironment::SetIniDataUser(const CString& section, const CString& key, double value) {
  TraceFailedSave(userSettings_.GetPathName(), userSettings_.SetData(section, key, value));
}

// Once the user's section is gone, reads of it fall back to the program layer.
void CDataEnvironment::DelSessionUser(const CString& section) {
  TraceFailedSave(userSettings_.GetPathName(), userSettings_.DelSession(section));
}

void CDataEnvironment::DelSessionIdUser(const CString& section, const CString& key) {
  TraceFailedSave(userSettings_.GetPathName(), userSettings_.DelSessionKey(section, key));
}

}  // namespace dqv
