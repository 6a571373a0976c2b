/*
 * Fills one shared list of names from section IO of the settings, and writes its entries to INI
 * files that already exist.
 */
#include "dqv/model/iomanager.h"

#include "dqv/core/dataenvironment.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/path.h"

namespace dqv {

CIOManager* CIOManager::GetData() {
  static CIOManager instance;
  return &instance;
}

CIOManager::CIOManager() {
  const CDataEnvironment& settings = *CDataEnvironment::GetData();
  CStringArray keys;
  settings.GetSessionItems("IO", keys);
  for (const CString& key : keys) {
    // The key doubles as the default, so an entry missing its value is named after its key.
    if (!key.IsEmpty()) AddName(key, settings.GetIniData("IO", key, key));
  }
}

void CIOManager::WriteFile(const CString& path) const {
  if (PathExists(path)) TraceFailedSave(path, WriteProfileValues(path, kSection, FileEntries(), KeyMatch::Exactly));
}

}  // namespace dqv
