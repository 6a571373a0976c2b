/*
 * Translates between the program's ANSI paths with backslashes and the UTF-8 paths of the file
 * system, and does the folder work on top of that. `ToExactNativePath` converts the spelling
 * alone; `ToNativePath` also looks on disk for names that differ in case, and the functions that
 * query, create or list folders go through it. `FromNativePath` goes the other way and writes what
 * ANSI cannot hold as `*` and two hex digits, which `ToExactNativePath` decodes. A path without a
 * native form becomes an empty one.
 */
#include "dqv/platform/base/path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "dqv/platform/base/internal/folderindex.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

constexpr char kEscape = '*';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool StartsWithDrive(std::string_view path) {
  // Setting bit 0x20 turns "C" into "c", and no byte but an ASCII letter lands between "a" and
  // "z".
  return path.size() >= 2 && path[1] == ':' && (path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z';
}

bool StartsWithServer(std::string_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

/// Only bytes that `FromNativePath` escapes are decoded, so no escape can smuggle in a slash, a dot or a zero.
std::optional<char> EscapedByte(std::string_view text) {
  // `text` must not be empty; the caller passes a view that starts at a found `*`.
  const std::optional<char> byte = text[0] == kEscape ? HexByte(text.substr(1)) : std::nullopt;
  if (!byte) return std::nullopt;
  const bool isEscapable = static_cast<BYTE>(*byte) >= 0x80 || *byte == '\\' || *byte == ':' || *byte == kEscape;
  return isEscapable ? byte : std::nullopt;
}

bool IsMissing(const std::string& native) {
  struct stat status {};
  // `lstat` does not follow links, so a dangling link counts as present. Other errors, such as a
  // denied folder, do not count as missing either.
  return lstat(native.c_str(), &status) != 0 && errno == ENOENT;
}

// Corrects the case of a path one component at a time; `matched` is the part already resolved,
// with its trailing slash. If only "data" exists, "Data/New/a.txt" becomes "data/New/a.txt".
std::string MatchComponents(const std::string& literal) {
  std::string matched;
  for (std::size_t start = 0; start < literal.size();) {
    const std::size_t end = std::min(literal.find('/', start), literal.size());
    std::optional<std::string> name = literal.substr(start, end - start);
    // An empty component, from a leading or doubled slash, is copied without a lookup. A name that
    // exists as spelled wins over one that differs in case.
    if (!name->empty() && IsMissing(matched + *name)) name = FindNameIgnoringCase(matched, *name);
    // Nothing can exist below a missing name, so the rest keeps its spelling.
    if (!name) return matched + literal.substr(start);
    matched += *name;
    if (end < literal.size()) matched += '/';
    start = end + 1;
  }
  return matched;
}

}  // namespace

Utf8Text ToExactNativePath(std::string_view path) {
  // A zero byte would end the path early in a C call, which would then reach another file.
  if (StartsWithDrive(path) || StartsWithServer(path) || path.find('\0') != std::string_view::npos) return {};
  // Conversion comes before the backslashes are replaced, because the second byte of an ANSI
  // character can equal a backslash; in UTF-8 no byte of a longer character can.
  std::optional<Utf8Text> utf8 = AnsiToUtf8Exactly(path);
  if (!utf8) return {};

  std::string native = std::move(*utf8).str();
  std::ranges::replace(native, '\\', '/');
  // Decoding comes after the replacement, so "*5C" yields a backslash that stays part of the name.
  // The search goes on behind the decoded byte: "*2A5C" becomes "*5C" and is not decoded again.
  for (std::size_t at = native.find(kEscape); at != std::string::npos; at = native.find(kEscape, at + 1)) {
    if (const std::optional<char> byte = EscapedByte(std::string_view(native).substr(at))) {
      native.replace(at, 3, 1, *byte);
    }
  }
  return Utf8Text(std::move(native));
}

Utf8Text ToNativePath(std::string_view path) {
  Utf8Text literal = ToExactNativePath(path);
  // The case search runs only when the literal path is missing, so of two names that differ in
  // case the exact one is taken.
  return !literal.empty() && IsMissing(literal.str()) ? Utf8Text(MatchComponents(literal.str())) : literal;
}

CString FromNativePath(Utf8View nativeText) {
  std::string_view native = nativeText.view();
  while (native.starts_with("//")) native.remove_prefix(1);
  CString path;
  for (std::size_t at = 0; at < native.size();) {
    // At least one byte is taken, so that the loop advances even where `Utf8CharSize` gives 0.
    const std::string_view character = native.substr(at, std::max<std::size_t>(Utf8CharSize(native, at), 1));
    // These would change meaning on the way back: a backslash would become a slash, a star could
    // start an escape, and the colon of "a:b" would make a drive, so that name becomes "a*3Ab".
    const bool isMisread = character == "\\" || character[0] == kEscape || (at == 1 && StartsWithDrive(native));
    if (character == "/") {
      path += '\\';
    } else if (const std::optional<CString> ansi = isMisread ? std::nullopt : Utf8ToAnsiExactly(Utf8View(character))) {
      path += *ansi;
    } else {
      // Bytes E2 82 AC without an ANSI form become "*E2*82*AC". The cast keeps a negative `char`
      // from printing as eight digits.
      for (const char byte : character) path += Formatted("%c%02X", kEscape, static_cast<BYTE>(byte));
    }
    at += character.size();
  }
  return path;
}

// Without a separator `npos + 1` wraps to 0: the folder is empty and `FileNameOf` returns the
// whole path.
CString FolderOf(std::string_view path) { return path.substr(0, FindLastOf(path, kPathSeparators) + 1); }

CString FileNameOf(std::string_view path) { return path.substr(FindLastOf(path, kPathSeparators) + 1); }

CString WithTrailingSeparator(std::string_view folder) {
  // An empty folder stays empty, since a lone backslash would turn it into the root.
  return FileNameOf(folder).IsEmpty() ? CString(folder) : CString(folder) + '\\';
}

CString ToSafeFileName(std::string_view name) {
  // "." and ".." would name folders, so ".." becomes "__". An empty name comes back empty.
  if (name.find_first_not_of('.') == std::string_view::npos) return std::string(name.size(), '_');
  constexpr std::string_view kUnsafe = R"(/\:*?"<>|)";
  std::string safe(name);
  // The sweep of a save would take such a name for a temporary that a killed writer left; case counts for nothing on
  // some file systems.
  if (EqualsNoCase(name.substr(0, std::min(name.size(), kTemporaryMark.size())), kTemporaryMark)) safe[0] = '_';
  // Each replacement keeps the length, so positions found in `name` fit `safe`.
  for (std::size_t at = FindFirstOf(name, kUnsafe); at != std::string::npos; at = FindFirstOf(name, kUnsafe, at + 1)) {
    safe[at] = '_';
  }
  // A dangling lead byte would fuse with the backslash that follows the name.
  for (std::size_t at = 0; at < safe.size(); at += CharSize(safe, at)) {
    const std::size_t size = CharSize(safe, at);
    if (safe[at] == '\0' || !AnsiToUtf8Exactly(safe.substr(at, size))) safe.replace(at, size, size, '_');
  }
  return safe;
}

bool PathExists(std::string_view path) {
  std::error_code error;
  // Follows links, so unlike in `IsMissing` a dangling one does not exist here. An error also
  // gives false.
  return fs::exists(ToNativePath(path).str(), error);
}

bool IsFolder(std::string_view path) {
  std::error_code error;
  return fs::is_directory(ToNativePath(path).str(), error);
}

bool CreateFolders(std::string_view path) {
  const fs::path native = ToNativePath(path).str();
  std::error_code error;
  fs::create_directories(native, error);
  // `create_directories` returns false for a folder that was already there, so the outcome is
  // asked of the disk.
  return fs::is_directory(native, error);
}

bool ListFolder(std::string_view path, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::error_code error;
  for (fs::directory_iterator at(ToNativePath(path).str(), error), end; !error && at != end; at.increment(error)) {
    // A separate error code, so that an entry whose type cannot be read is listed as no folder
    // instead of ending the loop.
    std::error_code brokenLink;
    entries.push_back({FromNativePath(Utf8View(at->path().filename().native())), at->is_directory(brokenLink)});
  }
  std::ranges::sort(entries, {}, &FolderEntry::name);
  // When reading breaks off midway, the entries found so far remain, sorted, beside the false
  // result.
  return !error;
}

}  // namespace dqv
