/*
 * Plays one sound at a time through a speaker that a separately loaded module provides. The first
 * request opens the speaker, and one mutex guards both the pointer and the calls made through it.
 * Text that names a file goes to the speaker as a native path, other text as the name of a theme
 * sound.
 */
#include "dqv/platform/ui/internal/sound.h"

#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/ui/internal/speaker.h"

namespace dqv {
namespace {

constinit Mutex mutex;
constinit Speaker* speaker GUARDED_BY(mutex) = nullptr;  // Null until the first sound.

Speaker* OpenSpeaker() {
  // Never destroyed, since the speaker's code lives in the module.
  static const Module& soundModule = *new Module("libDQvSound.so");
  auto* const open = soundModule.Find<decltype(DqvOpenSpeaker)>("DqvOpenSpeaker");
  return open != nullptr ? open() : nullptr;
}

Utf8Text ThemeNameOf(const CString& alias) {
  constexpr std::pair<const char*, const char*> kAliases[] = {
      {"SystemAsterisk", "dialog-information"}, {"SystemDefault", "bell"},      {"SystemExclamation", "dialog-warning"},
      {"SystemExit", "service-logout"},         {"SystemHand", "dialog-error"}, {"SystemQuestion", "window-question"},
      {"SystemStart", "service-login"},
  };
  for (const auto& [known, themeName] : kAliases) {
    if (EqualsNoCase(alias, known)) return Utf8Text(themeName);
  }
  // "SystemHand" becomes "dialog-error" above, while "bell" matches no alias and passes through.
  return AnsiToUtf8(alias);
}

}  // namespace

BOOL PlaySound(const CString& fileOrAlias) {
  const MutexLock lock(mutex);
  // A failed opening leaves null, so the next request tries again.
  if (speaker == nullptr) speaker = OpenSpeaker();
  if (speaker == nullptr) return FALSE;
  // Text with a folder part counts as a file even if none exists there.
  const bool isFile = !FolderOf(fileOrAlias).IsEmpty() || (PathExists(fileOrAlias) && !IsFolder(fileOrAlias));
  return isFile ? speaker->PlayFile(ToNativePath(fileOrAlias)) : speaker->PlayThemeSound(ThemeNameOf(fileOrAlias));
}

void StopSound() {
  const MutexLock lock(mutex);
  if (speaker != nullptr) speaker->Stop();
}

}  // namespace dqv
