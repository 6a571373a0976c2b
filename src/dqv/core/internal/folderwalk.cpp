/*
 * Walks a folder tree depth first, with a stack of the folders being visited that stops links from
 * leading it round in circles.
 */
#include "dqv/core/internal/folderwalk.h"

#include <algorithm>
#include <filesystem>

namespace dqv {
namespace {

bool Walk(const CString& root, const CString& prefix, const FolderVisitor& visit, std::vector<CString>& open) {
  const CString folder = root + prefix;
  std::vector<FolderEntry> entries;
  const auto isThisFolder = [&](const CString& other) { return IsSameFile(folder, other); };
  // Compares files, not spellings, so a link to an open folder is recognized under any name.
  if (std::ranges::any_of(open, isThisFolder) || !ListFolder(folder, entries)) return false;

  open.push_back(folder);
  bool isComplete = true;
  for (const FolderEntry& entry : entries) {
    const CString relativePath = prefix + entry.name;
    // The visitor is asked first. A folder it declines does not make the walk incomplete, and a
    // failed one does not stop its neighbours.
    if (visit(relativePath, entry) && entry.isFolder) isComplete &= Walk(root, relativePath + '\\', visit, open);
  }
  // Once closed, the folder may be entered again through another link.
  open.pop_back();
  return isComplete;
}

}  // namespace

bool WalkFolder(const CString& folder, const FolderVisitor& visit, const CString& forbidden) {
  std::vector<CString> open = {forbidden};
  return Walk(ExactFolder(folder), "", visit, open);
}

CString ExactFolder(const CString& folder) { return WithTrailingSeparator(FromNativePath(ToNativePath(folder))); }

bool IsSameFile(const CString& a, const CString& b) {
  std::error_code error;
  // An error counts as "not the same" instead of throwing.
  return std::filesystem::equivalent(ToNativePath(a).str(), ToNativePath(b).str(), error);
}

}  // namespace dqv
