/*
 * Turns a numeric folder id into a path in the library's own form. An absolute path in an
 * environment variable wins over a default below the home folder; personal folders come from the
 * desktop's user-dirs.dirs list first. Without a home, the results that depend on it become empty.
 */
#include "dqv/platform/base/specialfolder.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "dqv/platform/base/path.h"

namespace dqv {
namespace {

// A relative value counts as unset, since it would depend on the current folder.
std::string FolderInVariable(const char* name) {
  const char* value = secure_getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

// An empty folder stays empty; otherwise a user without a home would get "/.config" in the root.
std::string Below(const std::string& folder, const std::string& name) { return folder.empty() ? "" : folder + name; }

std::string Home() {
  if (std::string home = FolderInVariable("HOME"); !home.empty()) return home;
  passwd account{};
  passwd* found = nullptr;
  // `account` points into this buffer, so it must live until `pw_dir` is copied. An entry that
  // does not fit leaves `found` null.
  std::array<char, 4096> buffer{};
  getpwuid_r(geteuid(), &account, buffer.data(), buffer.size(), &found);
  return found != nullptr ? found->pw_dir : "";
}

std::string BaseFolder(const char* variable, const char* belowHome) {
  const std::string folder = FolderInVariable(variable);
  return folder.empty() ? Below(Home(), belowHome) : folder;
}

std::string ConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }

/// A desktop names these folders in the user's language and lists them as XDG_MUSIC_DIR="$HOME/...".
std::string PersonalFolder(const std::string& role, const char* belowHome) {
  const std::string start = "XDG_" + role + "_DIR=\"";
  std::ifstream list(Below(ConfigFolder(), "/user-dirs.dirs"));
  for (std::string line; std::getline(list, line);) {
    if (!line.starts_with(start)) continue;
    // For XDG_MUSIC_DIR="$HOME/Music" the start has 15 characters and the last quote is at 26,
    // which leaves the 11 of $HOME/Music.
    const std::string folder = line.substr(start.size(), line.rfind('"') - start.size());
    constexpr std::string_view kHome = "$HOME";
    return folder.starts_with(kHome) ? Below(Home(), folder.substr(kHome.size())) : folder;
  }
  return Below(Home(), belowHome);
}

std::string NativeFolder(int id) {
  switch (id) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return PersonalFolder("DESKTOP", "/Desktop");
    case CSIDL_PERSONAL:
      return PersonalFolder("DOCUMENTS", "/Documents");
    case CSIDL_MYMUSIC:
      return PersonalFolder("MUSIC", "/Music");
    case CSIDL_MYVIDEO:
      return PersonalFolder("VIDEOS", "/Videos");
    case CSIDL_MYPICTURES:
      return PersonalFolder("PICTURES", "/Pictures");
    case CSIDL_STARTUP:
      return Below(ConfigFolder(), "/autostart");
    case CSIDL_APPDATA:
      return ConfigFolder();
    case CSIDL_LOCAL_APPDATA:
      return BaseFolder("XDG_DATA_HOME", "/.local/share");
    case CSIDL_PROFILE:
      return Home();
    case CSIDL_FONTS:
      return "/usr/share/fonts";
    case CSIDL_COMMON_APPDATA:
      return "/var/lib";
    case CSIDL_PROGRAM_FILES:
      return "/opt";
    default:
      return {};
  }
}

}  // namespace

CString SpecialFolder(int id) {
  // "/data/" becomes "/data", while a lone "/" keeps its only character.
  std::string folder = NativeFolder(id);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return FromNativePath(Utf8View(folder));
}

}  // namespace dqv
