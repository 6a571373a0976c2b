/*
 * Carries out file and folder requests through POSIX calls and std::filesystem. Paths keep their
 * backslashes between the methods and are converted where a system call needs them.
 * `DirNameFormat` defines the canonical form on which `DirUp`, `DirIsSame` and `GetFileName`
 * build. `DirCopy` and `DirDelete` carry on past an entry that fails and show it only in their
 * final result.
 */
#include "dqv/core/fsystemapi.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "dqv/core/internal/folderwalk.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

/// Works through descriptors, so that a folder swapped for a link meanwhile cannot lead the deletion elsewhere.
bool RemoveFolderAt(int parent, const char* name) {
  // Opening fails for a link or a plain file; `fdopendir` then fails too, so the one test below
  // covers both.
  Descriptor descriptor(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(descriptor.Get()), closedir);
  if (!listing) return false;
  // `closedir` closes the descriptor as well, so ownership must move to `listing` or it would be
  // closed twice.
  const int folder = descriptor.Release();
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    // Without flags `unlinkat` removes files and links but refuses a folder, which is then emptied
    // by recursion.
    if (unlinkat(folder, entry->d_name, 0) != 0) RemoveFolderAt(folder, entry->d_name);
  }
  // The system refuses to remove a folder that still holds something, so this result also accounts
  // for failures deeper down.
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// The inner path need not exist yet, hence `weakly_canonical`. Against `\a`, the path `\a\b` gives
// `b` and is within, `\c` gives `../c` and is not; `\a` itself gives `.` and counts as within.
bool IsWithin(const CString& path, const CString& folder) {
  std::error_code error;
  const fs::path inner = fs::weakly_canonical(fs::absolute(ToNativePath(path).str(), error), error);
  const fs::path relative = inner.lexically_relative(fs::canonical(ToNativePath(folder).str(), error));
  return !relative.empty() && *relative.begin() != "..";
}

bool CopyFile(const CString& from, const CString& to) try {
  CFile source(from);
  const auto mode = static_cast<mode_t>(fs::status(ToNativePath(from).str()).permissions() & fs::perms::all);
  FileReplacement target(to, {.mode = mode, .isExactPath = true});
  // One byte more than the file, up to 1 MiB, so that an empty file still gets a buffer that can
  // be read into.
  std::string buffer(std::min<std::uint64_t>(source.GetLength() + 1, 1 << 20), '\0');
  while (const std::size_t count = source.Read(buffer.data(), buffer.size())) {
    if (!target.Write({buffer.data(), count})) break;
  }
  return target.Commit();
} catch (const std::system_error&) {
  return false;
}

CString CanonicalWithoutEnd(const CString& path) {
  const CString canonical = CFSystemApi::DirNameFormat(path);
  return canonical.Left(canonical.GetLength() - 1);
}

}  // namespace

void CFSystemApi::TraceText(std::string_view text) {
  constexpr std::size_t kLongestTrace = 10239;
  WriteTrace(CutToSize(text, kLongestTrace));
}

CString CFSystemApi::GetExePath() { return FolderOf(FromNativePath(ExecutablePath())); }

CString CFSystemApi::GetSpecialFolderPath(int id, int create) {
  const CString folder = SpecialFolder(id);
  return create && !CreateFolders(folder) ? CString() : folder;
}

int CFSystemApi::DirCreate(const CString& path) { return CreateFolders(path); }

int CFSystemApi::DirDelete(const CString& path) {
  // A trailing slash or dot would make the system follow a link after all.
  std::string native = ToNativePath(path).str();
  while (native.ends_with('/') || native.ends_with("/.")) native.pop_back();
  // A path of slashes alone has shrunk to an empty name by now, which `openat` rejects.
  return RemoveFolderAt(AT_FDCWD, native.c_str());
}

int CFSystemApi::DirCopy(const CString& source, const CString& target) {
  // The containment test comes before `CreateFolders`, so a refused copy leaves no new folders
  // behind.
  if (!IsFolder(source) || IsWithin(target, source) || !CreateFolders(target)) return 0;
  const CString from = ExactFolder(source);
  const CString to = ExactFolder(target);
  bool copiedAll = true;
  const auto copy = [&](const CString& relativePath, const FolderEntry& entry) {
    std::error_code error;
    if (entry.isFolder) fs::create_directory(ToExactNativePath(to + relativePath).str(), error);
    // An existing target folder sets no error, so its content is merged with the source's.
    const bool copied = entry.isFolder ? !error : CopyFile(from + relativePath, to + relativePath);
    copiedAll &= copied;
    return copied;
  };
  // The walk must stand on the left: `copiedAll` is only final once it has ended.
  return WalkFolder(from, copy, to) && copiedAll;
}

// Turns `c:/a//b` into `C:\A\B\`. Only two equal neighbours are halved, so three slashes in a row
// leave two backslashes.
CString CFSystemApi::DirNameFormat(const CString& path) {
  CString canonical;
  std::string_view rest = path;
  for (std::size_t at = 0; (at = FindFirstOf(rest, kPathSeparators)) != std::string_view::npos;) {
    canonical += rest.substr(0, at);
    canonical += '\\';
    const bool isDoubled = at + 1 < rest.size() && rest[at + 1] == rest[at];
    rest.remove_prefix(at + (isDoubled ? 2 : 1));
  }
  return WithTrailingSeparator(canonical += rest).MakeUpper();
}

CString CFSystemApi::DirUp(const CString& path) {
  const CString folder = CanonicalWithoutEnd(path);
  const CString parent = FolderOf(folder);
  return parent.IsEmpty() ? folder : parent;
}

int CFSystemApi::DirIsSame(const CString& a, const CString& b) { return DirNameFormat(a) == DirNameFormat(b); }

// A path that does not exist is split as well; only an existing folder or a name without a folder
// is turned down.
int CFSystemApi::GetFileName(const CString& path, CString& folder, CString& name) {
  const CString file = CanonicalWithoutEnd(path);
  if (FolderOf(file).IsEmpty() || IsFolder(path)) return 0;
  folder = FolderOf(file);
  name = FileNameOf(file);
  return 1;
}

int CFSystemApi::FindFile(const CString& path) { return PathExists(path); }

int CFSystemApi::ReadFile(const CString& path, CString& text) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (bytes) text = std::move(*bytes);
  return bytes.has_value();
}

int CFSystemApi::WriteFile(const CString& path, const CString& text) { return SaveFile(path, text); }

// Empty pieces go first, so `1..2.3.4` passes. The first number is looked at only once there are
// known to be four.
int CFSystemApi::IsIp(const CString& text) {
  std::vector<std::string_view> numbers = Split(text, '.');
  std::erase(numbers, "");
  const auto isByte = [](std::string_view number) { return IsDigits(number) && ToInt(number) <= 255; };
  return numbers.size() == 4 && std::ranges::all_of(numbers, isByte) && ToInt(numbers[0]) >= 1 &&
         ToInt(numbers[0]) <= 254;
}

}  // namespace dqv
