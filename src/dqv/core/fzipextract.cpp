#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

#include "dqv/core/fzip.h"
#include "dqv/core/internal/folderwalk.h"
#include "dqv/core/internal/widezipentry.h"
#include "dqv/core/internal/zipformat.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

/// The entry's name as a path of ours with backslashes. Other tools write UTF-8, and on Unix they do not always say so.
CString EntryPath(std::string name, const unz_file_info64& info) {
  constexpr unsigned long kUtf8Flag = 1 << 11;
  constexpr unsigned long kMadeOnUnix = 3;
  if ((info.flag & kUtf8Flag) != 0 || (info.version >> 8 == kMadeOnUnix && IsValidUtf8(name))) {
    std::ranges::replace(name, '\\', '/');
    const bool hasDrive = name.size() > 1 && name[1] == ':';
    return hasDrive ? CString() : FromNativePath(Utf8View(name));
  }
  CString path = std::move(name);
  path.Replace('/', '\\');
  return path;
}

/// A file whose name begins as a save's temporary does would be removed by the sweep of a later save into its folder,
/// so its dot becomes `_`.
CString UnsweptPath(const CString& path) {
  const CString name = FileNameOf(path);
  const bool isLikeTemporary = EqualsNoCase(name.Left(static_cast<int>(kTemporaryMark.size())), kTemporaryMark);
  return isLikeTemporary ? FolderOf(path) + "_" + name.Mid(1) : path;
}

bool StaysInside(const CString& path) {
  const std::vector<std::string_view> components = Split(path, '\\');
  return !components[0].empty() && !ToExactNativePath(path).empty() &&
         std::ranges::find(components, "..") == components.end();
}

/// Creates the folders of `relativeFolder` one by one, and refuses to pass through a link.
bool CreateRealFolders(CString folder, const CString& relativeFolder) {
  for (const std::string_view name : Split(relativeFolder, '\\')) {
    if (name.empty()) continue;
    const Utf8Text native = ToExactNativePath(folder += name);
    struct stat status {};
    mkdir(native.c_str(), ACCESSPERMS);
    if (lstat(native.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    folder += '\\';
  }
  return true;
}

bool IsLink(const CString& path) {
  struct stat status {};
  return lstat(ToExactNativePath(path).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool UnpackCurrentEntry(unzFile zip, std::uint64_t size, FileReplacement& file) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  std::string buffer(std::min<std::uint64_t>(size, kZipChunkSize) + 1, '\0');
  int count = 0;
  while ((count = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    if (!file.Write({buffer.data(), static_cast<std::size_t>(count)})) break;
  }
  // Closing compares the checksum, but only of an entry that reached its declared size.
  return unzCloseCurrentFile(zip) == UNZ_OK && count == 0 && file.Position() == size;
}

bool ExtractFile(unzFile zip, std::istream& archive, std::uint64_t size, const CString& path) {
  if (IsLink(path)) return false;
  FileReplacement file(path, {.isExactPath = true});
  const std::optional<WideZipEntry> wide = ReadWideZipEntry(archive, unzGetOffset64(zip));
  return (wide ? UnpackWideZipEntry(archive, *wide, file) : UnpackCurrentEntry(zip, size, file)) && file.Commit();
}

bool ExtractEntry(unzFile zip, std::istream& archive, const CString& folder) {
  unz_file_info64 info{};
  std::array<char, kLongestZipName + 1> name{};
  if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.size_filename > kLongestZipName) {
    return false;
  }
  const CString path = EntryPath({name.data(), info.size_filename}, info);
  if (!StaysInside(path)) return false;
  if ((info.external_fa & kZipFolderAttribute) != 0 || FileNameOf(path).IsEmpty()) {
    return CreateRealFolders(folder, path);
  }
  return CreateRealFolders(folder, FolderOf(path)) &&
         ExtractFile(zip, archive, info.uncompressed_size, folder + UnsweptPath(path));
}

/// Whether the directory ends with the current entry. minizip cannot tell its end from a damaged entry.
bool IsLastEntry(unzFile zip, std::istream& archive) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  const ZPOS64_T end = unzGetOffset64(zip) + kZipDirectoryHeaderSize + info.size_filename + info.size_file_extra +
                       info.size_file_comment;
  std::string mark(4, '\0');
  archive.clear();
  archive.seekg(static_cast<std::streamoff>(end)).read(mark.data(), std::ssize(mark));
  return mark == "PK\5\6" || mark == "PK\6\6";
}

/// Older tools stop counting at the largest count, and go on adding entries.
bool ExtractUncountedEntries(unzFile zip, std::istream& archive, const CString& folder) {
  while (!IsLastEntry(zip, archive)) {
    if (unzGoToNextFile(zip) != UNZ_OK || !ExtractEntry(zip, archive, folder)) return false;
  }
  return true;
}

/// minizip refuses to open an archive that consists of nothing but its end record.
bool IsEmptyArchive(const CString& archive) {
  using namespace std::string_view_literals;
  constexpr std::string_view kEmptyEndRecord = "PK\5\6\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv;
  std::array<char, kEmptyEndRecord.size() + 2> start{};
  try {
    return CFile(archive).Read(start.data(), start.size()) == start.size() &&
           std::string_view(start.data(), start.size()).starts_with(kEmptyEndRecord);
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

int CFZip::ZipExtract(const char* archive, const char* folder) {
  if (archive == nullptr || folder == nullptr || !CreateFolders(folder) || !CFile().Open(archive)) return 0;
  const std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(ToNativePath(archive).c_str()), unzClose);
  unz_global_info64 info{};
  if (!zip || unzGetGlobalInfo64(zip.get(), &info) != UNZ_OK) return IsEmptyArchive(archive);

  const CString target = ExactFolder(folder);
  std::ifstream bytes(ToNativePath(archive).str(), std::ios::binary);
  for (ZPOS64_T entry = 0; entry < info.number_entry; ++entry) {
    if ((entry > 0 && unzGoToNextFile(zip.get()) != UNZ_OK) || !ExtractEntry(zip.get(), bytes, target)) return 0;
  }
  return info.number_entry != kLargestZipCount || ExtractUncountedEntries(zip.get(), bytes, target);
}

}  // namespace dqv
