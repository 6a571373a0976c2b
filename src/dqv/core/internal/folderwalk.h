#pragma once

#include <functional>

#include "dqv/platform/base/path.h"

namespace dqv {

/// Told of each entry with its path below the walk's folder. For a folder, the answer says whether to enter it.
using FolderVisitor = std::function<bool(const CString& relativePath, const FolderEntry& entry)>;

/// Visits a tree in the order of names, each folder before its content, following links. Goes on after a folder that
/// cannot be listed, or a link that leads back into the walk or into `forbidden`, but then returns false.
bool WalkFolder(const CString& folder, const FolderVisitor& visit, const CString& forbidden = {});

/// The folder spelled as it is on disk, ending in a backslash; empty when the path names nothing.
CString ExactFolder(const CString& folder);

/// Whether both paths lead to the same existing file or folder.
bool IsSameFile(const CString& a, const CString& b);

}  // namespace dqv
