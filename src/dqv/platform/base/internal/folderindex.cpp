#include "dqv/platform/base/internal/folderindex.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

/// On current kernels the common file systems give a folder a new change time with each change that follows a look at
/// it, so an equal time means an unchanged folder. Where times are coarser, another process's change within the clock
/// tick of a look can go unseen for as long as only this process changes the folder.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{-1, -1};

  bool IsSameFolder(const Stamp& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const Stamp& other) const {
    return IsSameFolder(other) && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

std::optional<Stamp> StampOf(const std::string& folder) {
  struct stat status {};
  if (stat(folder.empty() ? "." : folder.c_str(), &status) != 0) return std::nullopt;
  return Stamp{status.st_dev, status.st_ino, status.st_ctim};
}

Stamp StampOf(const struct stat& status) { return {status.st_dev, status.st_ino, status.st_ctim}; }

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
  return folded;
}

/// Each name as its folded form, a zero byte and the name, so that the names that fold alike stand together in order.
using Names = std::set<std::string, std::less<>>;

std::string KeyOf(std::string_view name) { return Folded(name) + '\0' + std::string(name); }

std::optional<std::string> Find(const Names& names, const std::string& name) {
  const std::string prefix = Folded(name) + '\0';
  const auto found = names.lower_bound(prefix);
  if (found == names.end() || !found->starts_with(prefix)) return std::nullopt;
  return found->substr(prefix.size());
}

class Folders {
 public:
  static Folders& Instance() {
    // Never destroyed: a client may save from a static destructor.
    static Folders& folders = *new Folders;
    return folders;
  }

  std::optional<std::string> FindName(const std::string& folder, const std::string& name) EXCLUDES(mutex_) {
    const std::optional<Stamp> stamp = StampOf(folder);
    if (!stamp) return std::nullopt;
    {
      const MutexLock lock(mutex_);
      if (const Entry* entry = At(*stamp); entry != nullptr && entry->names) return Find(*entry->names, name);
    }
    // Listed without the lock, since a large folder takes a while. The stamp was taken first, so a change during the
    // listing shows as a newer stamp at the next look.
    Names names;
    std::error_code error;
    for (fs::directory_iterator at(folder.empty() ? "." : folder, error), end; !error && at != end;
         at.increment(error)) {
      names.insert(KeyOf(at->path().filename().native()));
    }
    if (error) return std::nullopt;
    std::optional<std::string> found = Find(names, name);
    const MutexLock lock(mutex_);
    if (Entry* entry = At(*stamp)) entry->names = std::move(names);
    return found;
  }

  bool IsSweepDue(const std::string& folder) EXCLUDES(mutex_) {
    const std::optional<Stamp> stamp = StampOf(folder);
    const MutexLock lock(mutex_);
    const Entry* entry = stamp ? At(*stamp) : nullptr;
    return entry == nullptr || !entry->isSwept;
  }

  void MarkSwept(const std::string& folder) EXCLUDES(mutex_) {
    const std::optional<Stamp> stamp = StampOf(folder);
    const MutexLock lock(mutex_);
    if (Entry* entry = stamp ? At(*stamp) : nullptr) entry->isSwept = true;
  }

  void Begin(const Stamp& before) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    Entry* entry = At(before, /*isBusy=*/true);
    if (entry != nullptr && ++entry->changing > 1) entry->isOverlapped = true;
  }

  /// `after` is empty when the change is unknown.
  void End(const Stamp& before, const std::optional<Stamp>& after, std::string_view added, std::string_view removed)
      EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    const auto found =
        std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.stamp.IsSameFolder(before); });
    if (found == entries_.end()) return;
    Entry& entry = *found;
    if (entry.stamp == before && !entry.isOverlapped && after && after->IsSameFolder(before)) {
      entry.stamp = *after;
      if (entry.names && !removed.empty()) entry.names->erase(KeyOf(removed));
      if (entry.names && !added.empty()) entry.names->insert(KeyOf(added));
    } else {
      Forget(entry);
    }
    if (entry.changing > 0 && --entry.changing == 0) entry.isOverlapped = false;
  }

 private:
  struct Entry {
    Stamp stamp;
    std::optional<Names> names;  ///< Empty until the folder is listed.
    bool isSwept = false;
    int changing = 0;           ///< Changes begun and not yet ended.
    bool isOverlapped = false;  ///< Two changes ran at once, so neither can tell what the other did.
    std::uint64_t lastUse = 0;
  };

  static void Forget(Entry& entry) {
    entry.stamp.changed = {-1, -1};
    entry.names.reset();
    entry.isSwept = false;
  }

  /// The entry of that folder, emptied when the folder has changed. Null when every place is taken by a folder that is
  /// being changed, unless `isBusy` asks for one all the same.
  Entry* At(const Stamp& stamp, bool isBusy = false) REQUIRES(mutex_) {
    constexpr std::size_t kMostFolders = 16;
    auto found = std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.stamp.IsSameFolder(stamp); });
    if (found == entries_.end()) {
      if (entries_.size() < kMostFolders || isBusy) {
        found = entries_.insert(entries_.end(), Entry{});
      } else {
        found = std::ranges::min_element(
            entries_, {}, [](const Entry& entry) { return entry.changing > 0 ? UINT64_MAX : entry.lastUse; });
        if (found->changing > 0) return nullptr;
        *found = Entry{};
      }
      found->stamp = stamp;
    } else if (!(found->stamp == stamp)) {
      Forget(*found);
      found->stamp = stamp;
    }
    found->lastUse = ++uses_;
    return &*found;
  }

  Mutex mutex_;
  const RenewedInForkChild renewal_{mutex_};
  std::vector<Entry> entries_ GUARDED_BY(mutex_);
  std::uint64_t uses_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

std::optional<std::string> FindNameIgnoringCase(const std::string& folder, const std::string& name) {
  return Folders::Instance().FindName(folder, name);
}

bool IsSweepDue(const std::string& folder) { return Folders::Instance().IsSweepDue(folder); }

void MarkSwept(const std::string& folder) { Folders::Instance().MarkSwept(folder); }

FolderChange::FolderChange(const std::string& folder) : folder_(folder) {
  struct stat status {};
  if (stat(folder_.empty() ? "." : folder_.c_str(), &status) != 0) return;
  before_ = status;
  Folders::Instance().Begin(StampOf(status));
}

FolderChange::~FolderChange() {
  if (before_ && !isDone_) Folders::Instance().End(StampOf(*before_), std::nullopt, {}, {});
}

void FolderChange::Done(std::string_view added, std::string_view removed) {
  if (!before_ || std::exchange(isDone_, true)) return;
  Folders::Instance().End(StampOf(*before_), StampOf(folder_), added, removed);
}

}  // namespace dqv
