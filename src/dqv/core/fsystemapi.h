#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/specialfolder.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

/// Files, folders, programs and diagnostics. Any thread may call these, and an `int` result is a truth value.
class DQV_API CFSystemApi {
 public:
  /// Formats like `CString::Format` and traces the first 10,239 bytes. No line end is added: by convention a line
  /// begins with one.
  template <class... Arguments>
  static void Trace(const char* format, const Arguments&... arguments) {
    if (format != nullptr) TraceText(Formatted(format, arguments...));
  }

  /// The folder of the running program, ending in a backslash.
  static CString GetExePath();
  /// Takes a `CSIDL_` id. No trailing backslash; empty for an unknown id or a folder that could not be created.
  static CString GetSpecialFolderPath(int id, int create);

  /// Creates missing parents too.
  static int DirCreate(const CString& path);
  /// Removes as much of the folder as it can; 1 when the folder itself is gone. Links inside it are removed, never
  /// followed, and a link to a folder is refused.
  static int DirDelete(const CString& path);
  /// Copies as much as it can, replacing existing files; 1 when everything arrived. A target inside the source is
  /// refused.
  static int DirCopy(const CString& source, const CString& target);

  /// The canonical form of a folder name: upper case, backslashes, pairs of them halved, and one at the end.
  static CString DirNameFormat(const CString& path);
  static CString DirUp(const CString& path);
  static int DirIsSame(const CString& a, const CString& b);
  /// Splits a file's path, in canonical form. 0, with both outputs unchanged, for a folder or a bare name.
  static int GetFileName(const CString& path, CString& folder, CString& name);

  /// Whether a file or folder exists.
  static int FindFile(const CString& path);
  /// Exact bytes. After a failure the text, or the earlier file, is unchanged.
  static int ReadFile(const CString& path, CString& text);
  static int WriteFile(const CString& path, const CString& text);

  /// Four numbers between dots, the first from 1 to 254 and the others up to 255. Surplus dots are ignored.
  static int IsIp(const CString& text);

  // The choosers deliver the caller's messages while they are open. Without a display they count as cancelled.

  /// The chosen folder in canonical form, empty when there is none.
  static CString SetDir(const CString& title, HWND owner, const CString& initialFolder);
  /// Offers the files with these extensions, which have no dot. Cancelling leaves `path` unchanged; a path of 256 bytes
  /// or more is delivered, but gives 0. The text and the owner are not used.
  static int ChooseFile(const CString& text, const CStringArray& extensions, const CString& initialFolder, HWND owner,
                        CString& path, int wantsCanonicalForm);
  /// Choosing several files is not offered: this only traces, and returns 0.
  static int ChooseFile(const CString& text, const CStringArray& extensions, const CString& initialFolder, HWND owner,
                        CStringArray& paths);

  /// Hands the file to `xdg-open` and returns at once: 1 when the opener started, whatever it answers later. A missing
  /// file is reported in a message box.
  static int OpenFile(const CString& path);
  /// Starts the program without a shell; see `SplitCommandLine`. One that is not waited for runs in its own folder. For
  /// one that is, the command line may begin with the program's name. 1 says nothing of its exit status.
  static int OpenExe(const CString& program, const CString& commandLine, int waitsForEnd);

  /// Both take a whole executable name, in any case.
  static int FindProcess(const CString& name);
  /// Kills the first such process that it may. 0 only when the processes cannot be listed.
  static int CloseProcess(const CString& name);

  /// See `PlaySound`. An empty text stops the sound.
  static void Play_Sound(const CString& sound);

 private:
  static void TraceText(std::string_view text);
};

}  // namespace dqv
