#pragma once

// What this process knows of a few folders, kept while each folder's change time stays, so that work on many files in
// one folder does not list it again for each file. Changes that this process makes itself are noted as they happen,
// so they keep what is known valid. Any thread may call these.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace dqv {

/// The entry of the native `folder` that equals `name` but for ASCII case. Of several, the first by name, so that the
/// choice does not depend on the order of a listing. Nothing when there is none or the folder cannot be listed.
std::optional<std::string> FindNameIgnoringCase(const std::string& folder, const std::string& name);

/// False only while `folder` is as it was when `MarkSwept` last saw it, but for the changes noted through
/// `FolderChange`.
bool IsSweepDue(const std::string& folder);
/// Says that every entry of `folder` as it now stands has been looked at.
void MarkSwept(const std::string& folder);

/// Brackets one change that this process makes to a folder: made before the change, told after it what was added or
/// removed. When the folder changed in any other way meanwhile, what is known of it is dropped instead.
class FolderChange {
 public:
  explicit FolderChange(const std::string& folder);
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;
  /// A change that was never reported, such as a failed rename, counts as unknown.
  ~FolderChange();

  /// Either name may be empty.
  void Done(std::string_view added, std::string_view removed);

 private:
  std::string folder_;
  std::optional<struct stat> before_;
  bool isDone_ = false;
};

}  // namespace dqv
