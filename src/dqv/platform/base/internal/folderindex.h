#pragma once

// What this process knows of a few folders, so that work on many files in one folder does not list it again for each
// file. Changes that this process makes itself are noted as they happen, so they keep what is known valid. Any thread
// may call these.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dqv {

/// The entry of the native `folder` that equals `name` but for ASCII case. Of several, the first by name, so that the
/// choice does not depend on the order of a listing. Nothing when there is none or the folder cannot be listed.
std::optional<std::string> FindNameIgnoringCase(const std::string& folder, const std::string& name);

/// A folder as it stood when a sweep of it began.
struct SweepStart {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t version = 0;  ///< 0 where the folder cannot be watched.
};

/// Nothing only while `folder` is watched and as it was when `MarkSwept` last saw it, but for the changes noted through
/// `FolderChange`; else the folder as it now stands, to be taken before the sweep lists it.
std::optional<SweepStart> SweepDue(const std::string& folder);
/// Says that every entry of the folder as it stood at `start` has been looked at. It counts only while the folder is
/// still as it was then.
void MarkSwept(const std::string& folder, const SweepStart& start);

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
  std::uint64_t begun_ = 0;
  bool isDone_ = false;
};

}  // namespace dqv
