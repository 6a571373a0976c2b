#include "dqv/alarm/useralarmtype.h"

#include <unistd.h>

#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/path.h"

namespace dqv {

void CUserAlarmType::ReadFile(const CString& path) {
  const auto profile = ReadProfile(path);
  if (NoteIfUnread(path, *profile)) NoteLoadResult(path, profile->FindSection(kSection) != nullptr);
  CNameTable::ReadFile(path);
}

void CUserAlarmType::WriteFile(const CString& path) const {
  if (GetCount() == 0) {
    // A file that we could not read may be the very reason why the table is empty. The save sets that aside.
    if (PathExists(path)) TraceFailedSave(path, SaveFile(path, "") && unlink(ToNativePath(path).c_str()) == 0);
    return;
  }
  CString text = Formatted("[%s]\r\n", kSection);
  for (const ProfileValue& entry : FileEntries()) text += Formatted("%s=%s\r\n", entry.key, entry.value);
  TraceFailedSave(path, SaveFile(path, text));
}

}  // namespace dqv
