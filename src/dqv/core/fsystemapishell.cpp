// The members of CFSystemApi that deal with the user and with other programs.

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/internal/process.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/ui/internal/chooser.h"
#include "dqv/platform/ui/internal/sound.h"
#include "dqv/platform/ui/messagebox.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

// Makes one filter for each extension. From three on, a combined one goes in front: avi, mp4 and
// mkv start with `(*.avi;*.mp4;*.mkv;)`, while two extensions get no combined entry.
std::vector<FileFilter> FiltersFor(const CStringArray& extensions) {
  std::vector<FileFilter> filters;
  CStringArray allPatterns;
  CString allInOne;
  for (const CString& extension : extensions) {
    const CString pattern = "*." + extension;
    filters.push_back({"(" + pattern + ")", {pattern}});
    allPatterns.Add(pattern);
    allInOne += pattern + ";";
  }
  if (extensions.GetSize() > 2) filters.insert(filters.begin(), {"(" + allInOne + ")", allPatterns});
  return filters;
}

/// An absolute path is never taken for an option or a URL, nor looked for in PATH.
fs::path AbsoluteNativePath(const CString& path) {
  std::error_code error;
  return fs::absolute(ToNativePath(path).str(), error);
}

}  // namespace

CString CFSystemApi::SetDir(const CString& title, HWND owner, const CString& initialFolder) {
  const CString folder =
      ChoosePath({.wantsFolder = true, .owner = owner, .title = title, .initialFolder = initialFolder});
  // An empty result skips the formatting, so that the caller can still recognise a cancelled
  // choice.
  return folder.IsEmpty() ? folder : DirNameFormat(folder);
}

int CFSystemApi::ChooseFile(const CString& /*text*/, const CStringArray& extensions, const CString& initialFolder,
                            HWND /*owner*/, CString& path, int wantsCanonicalForm) {
  constexpr int kLongestPath = 255;
  const CString chosen = ChoosePath({.initialFolder = initialFolder, .filters = FiltersFor(extensions)});
  if (chosen.IsEmpty()) return 0;
  path = wantsCanonicalForm ? DirNameFormat(chosen) : chosen;
  // The length is taken after formatting, which adds a backslash at the end: a choice of 255 bytes
  // becomes 256 in canonical form and gives 0.
  return path.GetLength() <= kLongestPath;
}

int CFSystemApi::ChooseFile(const CString& /*text*/, const CStringArray& /*extensions*/,
                            const CString& /*initialFolder*/, HWND /*owner*/, CStringArray& /*paths*/) {
  Trace("Wq 很懒，还没做。"_ansi);
  return 0;
}

int CFSystemApi::OpenFile(const CString& path) {
  // The opener's answer is not read later, so a missing file has to be noticed here.
  if (!FindFile(path)) {
    AfxMessageBox(Formatted("Cannot find the file : %s", path), MB_OK);
    return 0;
  }
  Trace("\nQv_Public: 打开文件 %s "_ansi, path);
  // The opener may live as long as the viewer, so its answer is not awaited; it is reaped where it cannot block.
  return StartProgram({"xdg-open", AbsoluteNativePath(path)}).valid();
}

int CFSystemApi::OpenExe(const CString& program, const CString& commandLine, int waitsForEnd) {
  if (!FindFile(program)) return 0;
  std::vector<CString> words = SplitCommandLine(commandLine);
  // Compares file names without folders or case, so `play.exe -x` begins with the program
  // `C:\Tools\Play.exe`.
  const bool beginsWithProgram = !words.empty() && EqualsNoCase(FileNameOf(words[0]), FileNameOf(program));
  // `command` already starts with the executable; a repeated name would reach the program as its
  // first argument. Without waiting, every word is passed on as it stands.
  if (waitsForEnd && beginsWithProgram) words.erase(words.begin());
  const fs::path executable = AbsoluteNativePath(program);
  std::vector<std::string> command = {executable};
  // Words are converted after the splitting, and each stays one argument even if it contains
  // blanks.
  for (const CString& word : words) command.push_back(AnsiToUtf8(word).str());
  if (!waitsForEnd) return StartProgram(command, executable.parent_path()).valid();

  if (!commandLine.IsEmpty()) Trace("\nWq_CFSystemApi::OpenExe cmd: %s \n", commandLine);
  const std::future<int> status = StartProgram(command);
  if (!status.valid()) {
    Trace("\nWq_CFSystemApi::OpenExe Faild ..");
    return 0;
  }
  // Blocks the calling thread until the program ends. The status is deliberately not fetched, as
  // the result only tells that the program ran.
  status.wait();
  return 1;
}

// A failed listing and an empty one both give 0 here, whereas `CloseProcess` tells them apart.
int CFSystemApi::FindProcess(const CString& name) {
  const auto found = FindProcesses(name);
  return found && !found->empty();
}

int CFSystemApi::CloseProcess(const CString& name) {
  const auto found = FindProcesses(name);
  if (!found) return 0;
  for (const pid_t id : *found) {
    // `kill` fails for a process that has ended or belongs to someone else; the next one is then
    // tried. At most one process is killed, and finding none still gives 1.
    if (kill(id, SIGKILL) == 0) break;
  }
  return 1;
}

void CFSystemApi::Play_Sound(const CString& sound) {
  if (sound.IsEmpty()) {
    StopSound();
  } else {
    PlaySound(sound);
  }
}

}  // namespace dqv
