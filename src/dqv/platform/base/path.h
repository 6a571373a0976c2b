#pragma once

// Inside the library a path is ANSI text with backslashes, often in upper case, because stored files hold it so. These
// functions are the only crossing between such a path and the file system.

#include <string>
#include <string_view>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

inline constexpr std::string_view kPathSeparators = "\\/";

/// The UTF-8 path that the system understands. Either separator counts. Only when the exact name is missing is each
/// component matched without regard to case; components that match nothing stay as they are written.
///
/// Empty, which makes every system call fail, for what names nothing here: an empty path, a drive letter, a network
/// path, a zero byte or broken ANSI text.
DQV_API Utf8Text ToNativePath(std::string_view path);

/// The same without any matching, and so without a system call.
DQV_API Utf8Text ToExactNativePath(std::string_view path);

/// The inverse. A byte of a name that the code page cannot spell, or that would mean something else in a path, is
/// written as '*' and two hexadecimal digits, so every native name survives the round trip.
DQV_API CString FromNativePath(Utf8View native);

/// Up to and including the last separator; empty when there is none.
DQV_API CString FolderOf(std::string_view path);
/// What follows the last separator.
DQV_API CString FileNameOf(std::string_view path);
/// The folder ending in a separator; an empty text stays empty.
DQV_API CString WithTrailingSeparator(std::string_view folder);

/// Makes outside text, such as a user's or a recorder's name, a single path component that stays in its folder: each of
/// / \ : * ? " < > | becomes '_', and so does every dot of a name that has nothing else.
DQV_API CString ToSafeFileName(std::string_view name);

DQV_API bool PathExists(std::string_view path);
DQV_API bool IsFolder(std::string_view path);
/// Creates the folder and its missing parents; true when it exists afterwards.
DQV_API bool CreateFolders(std::string_view path);

struct FolderEntry {
  CString name;
  bool isFolder = false;  ///< Also for a link to one.
};

/// Fills `entries` in the order of their names, without "." and "..". False when the folder cannot be listed.
DQV_API bool ListFolder(std::string_view path, std::vector<FolderEntry>& entries);

}  // namespace dqv
