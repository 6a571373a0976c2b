#include "dqv/platform/base/internal/folderindex.h"

#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

/// A folder by its device and inode, so that every path to it finds the same.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;

  bool IsSameFolder(const Stamp& other) const { return device == other.device && inode == other.inode; }
};

Stamp StampOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::optional<Stamp> StampOf(const std::string& folder) {
  struct stat status {};
  if (stat(folder.empty() ? "." : folder.c_str(), &status) != 0) return std::nullopt;
  return StampOf(status);
}

/// The file systems whose every change, by whichever process of this host, reaches a watch. On those reached over a
/// network or through a daemon, a change made elsewhere never does.
bool IsWatchable(const std::string& folder) {
  struct statfs system {};
  if (statfs(folder.empty() ? "." : folder.c_str(), &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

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

std::optional<Names> List(const std::string& folder) {
  Names names;
  std::error_code error;
  for (fs::directory_iterator at(folder.empty() ? "." : folder, error), end; !error && at != end; at.increment(error)) {
    names.insert(KeyOf(at->path().filename().native()));
  }
  if (error) return std::nullopt;
  return names;
}

std::atomic<bool> isForkChild = false;

/// For the callers of a change, whose `errno` tells about the change itself.
class KeptErrno {
 public:
  KeptErrno() = default;
  KeptErrno(const KeptErrno&) = delete;
  KeptErrno& operator=(const KeptErrno&) = delete;
  ~KeptErrno() { errno = errno_; }

 private:
  int errno_ = errno;
};

/// What is known of a folder holds while a watch shows that nothing but this process's own noted changes touched it,
/// so that a name missing from the list is missing from the folder at the moment it is asked for. It must never answer
/// from a list, nor skip a sweep, after a change of another process's has reached the watch. A folder that cannot be
/// watched is listed for each look and swept for each save: its change time cannot stand in, as some file systems keep
/// it as it is through every change.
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
    bool isWatchDue = false;
    {
      const MutexLock lock(mutex_);
      Refresh();
      const Entry* entry = At(*stamp);
      if (entry != nullptr && entry->watch >= 0 && entry->names) return Find(*entry->names, name);
      isWatchDue = entry != nullptr && !entry->isWatchTried;
    }
    if (isWatchDue) Watch(folder, *stamp);
    std::uint64_t version = 0;
    {
      const MutexLock lock(mutex_);
      Refresh();
      const Entry* entry = At(*stamp);
      if (entry != nullptr && entry->watch >= 0 && entry->changing == 0) version = entry->version;
    }
    // Listed without the lock, since a large folder takes a while. The list is kept only when nothing changed the
    // folder while it was made.
    std::optional<Names> names = List(folder);
    if (!names) return std::nullopt;
    std::optional<std::string> found = Find(*names, name);
    const MutexLock lock(mutex_);
    Refresh();
    if (Entry* entry = At(*stamp);
        version != 0 && entry != nullptr && entry->watch >= 0 && entry->changing == 0 && entry->version == version) {
      entry->names = std::move(names);
    }
    return found;
  }

  std::optional<SweepStart> SweepDue(const std::string& folder) EXCLUDES(mutex_) {
    const std::optional<Stamp> stamp = StampOf(folder);
    if (!stamp) return SweepStart{};
    bool isWatchDue = false;
    {
      const MutexLock lock(mutex_);
      Refresh();
      const Entry* entry = At(*stamp);
      if (entry != nullptr && entry->isSwept) return std::nullopt;
      isWatchDue = entry != nullptr && !entry->isWatchTried;
    }
    if (isWatchDue) Watch(folder, *stamp);
    const MutexLock lock(mutex_);
    Refresh();
    const Entry* entry = At(*stamp);
    return SweepStart{stamp->device, stamp->inode, entry != nullptr && entry->watch >= 0 ? entry->version : 0};
  }

  void MarkSwept(const std::string& folder, const SweepStart& start) EXCLUDES(mutex_) {
    const Stamp before{start.device, start.inode};
    const std::optional<Stamp> now = StampOf(folder);
    const MutexLock lock(mutex_);
    Refresh();
    Entry* entry = now && now->IsSameFolder(before) ? At(*now) : nullptr;
    if (entry != nullptr && entry->watch >= 0 && start.version != 0 && entry->version == start.version) {
      entry->isSwept = true;
    }
  }

  std::uint64_t Begin(const Stamp& before) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    Refresh();
    Entry* entry = At(before, /*isBusy=*/true);
    if (entry == nullptr) return 0;
    ++entry->changing;
    return entry->forgets;
  }

  /// `after` is empty when the change is unknown.
  void End(const Stamp& before, std::uint64_t begun, const std::optional<Stamp>& after, std::string_view added,
           std::string_view removed) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    // What has come may be this change's own events: they are read only once they are expected.
    Renew();
    const auto found =
        std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.stamp.IsSameFolder(before); });
    if (found == entries_.end()) return;
    Entry& entry = *found;
    ++entry.version;
    const bool isKnown = after && after->IsSameFolder(before);
    if (entry.watch >= 0 && isKnown && entry.forgets == begun) {
      // Its events are still to come, as nothing has been read since the change that could be taken for them.
      if (!removed.empty()) ++entry.expected[std::string("-").append(removed)];
      if (!added.empty()) ++entry.expected[std::string("+").append(added)];
      Note(entry, added, removed);
    } else {
      Forget(entry);
    }
    if (entry.changing > 0) --entry.changing;
    Read();
  }

 private:
  struct Entry {
    Stamp stamp;
    int watch = -1;
    bool isWatchTried = false;
    std::optional<Names> names;  ///< Empty until the folder is listed, and while it is not watched.
    bool isSwept = false;
    /// Each change of ours that the watch is still to report, as '+' or '-' and the name.
    std::map<std::string, int, std::less<>> expected;
    std::uint64_t version = 1;  ///< Counts every change, ours too.
    std::uint64_t forgets = 0;
    int changing = 0;  ///< Changes begun and not yet ended.
    std::uint64_t lastUse = 0;
  };

  Folders() {
    pthread_atfork(nullptr, nullptr, [] { isForkChild = true; });
  }

  static void Note(Entry& entry, std::string_view added, std::string_view removed) {
    if (entry.names && !removed.empty()) entry.names->erase(KeyOf(removed));
    if (entry.names && !added.empty()) entry.names->insert(KeyOf(added));
  }

  static void Forget(Entry& entry) {
    entry.names.reset();
    entry.isSwept = false;
    entry.expected.clear();
    ++entry.version;
    ++entry.forgets;
  }

  void Refresh() REQUIRES(mutex_) {
    Renew();
    Read();
  }

  /// A child of a fork shares the parent's queue of events, and must not take them from it.
  void Renew() REQUIRES(mutex_) {
    if (isForkChild.exchange(false)) {
      if (events_ >= 0) close(events_);
      events_ = -1;
      for (Entry& entry : entries_) {
        entry.watch = -1;
        entry.isWatchTried = false;
        Forget(entry);
      }
    }
  }

  /// Takes every event that has come.
  void Read() REQUIRES(mutex_) {
    if (events_ < 0) return;
    alignas(inotify_event) char buffer[16 << 10];
    for (;;) {
      const ssize_t size = read(events_, buffer, sizeof buffer);
      if (size <= 0) return;
      for (ssize_t at = 0; at < size;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        const std::string_view name(buffer + at + sizeof event, event.len);
        at += static_cast<ssize_t>(sizeof event + event.len);
        Take(event, name.substr(0, name.find('\0')));
      }
    }
  }

  void Take(const inotify_event& event, std::string_view name) REQUIRES(mutex_) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      for (Entry& entry : entries_) Forget(entry);
      return;
    }
    const auto found = std::ranges::find(entries_, event.wd, &Entry::watch);
    if (found == entries_.end()) return;
    Entry& entry = *found;
    if ((event.mask & IN_IGNORED) != 0) {
      entry.watch = -1;
      entry.isWatchTried = false;
      Forget(entry);
      return;
    }
    const bool isAdded = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
    const bool isRemoved = (event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
    const auto expected = entry.expected.find(std::string(isAdded ? "+" : "-").append(name));
    if ((!isAdded && !isRemoved) || expected == entry.expected.end()) {
      Forget(entry);
      return;
    }
    if (--expected->second == 0) entry.expected.erase(expected);
  }

  /// Starts watching the folder, where its file system reports every change.
  void Watch(const std::string& folder, const Stamp& stamp) EXCLUDES(mutex_) {
    // Asked without the lock: a file system over a network may take long to answer.
    const bool isWatchable = IsWatchable(folder);
    const MutexLock lock(mutex_);
    Refresh();
    Entry* entry = At(stamp);
    if (entry == nullptr || std::exchange(entry->isWatchTried, true) || !isWatchable) return;
    if (events_ < 0) events_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (events_ < 0) return;
    constexpr std::uint32_t kChanges =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    const int watch = inotify_add_watch(events_, folder.empty() ? "." : folder.c_str(), kChanges);
    if (watch < 0) return;
    // The name may have come to mean another folder meanwhile.
    const std::optional<Stamp> now = StampOf(folder);
    if (!now || !now->IsSameFolder(stamp)) {
      if (std::ranges::find(entries_, watch, &Entry::watch) == entries_.end()) inotify_rm_watch(events_, watch);
      return;
    }
    Forget(*entry);
    entry->watch = watch;
  }

  /// The entry of that folder. Null when every place is taken by a folder that is being changed, unless `isBusy` asks
  /// for one all the same.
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
        if (found->watch >= 0) inotify_rm_watch(events_, found->watch);
        *found = Entry{};
      }
      found->stamp = stamp;
    }
    found->lastUse = ++uses_;
    return &*found;
  }

  Mutex mutex_;
  const RenewedInForkChild renewal_{mutex_};
  std::vector<Entry> entries_ GUARDED_BY(mutex_);
  std::uint64_t uses_ GUARDED_BY(mutex_) = 0;
  int events_ GUARDED_BY(mutex_) = -1;
};

}  // namespace

std::optional<std::string> FindNameIgnoringCase(const std::string& folder, const std::string& name) {
  return Folders::Instance().FindName(folder, name);
}

std::optional<SweepStart> SweepDue(const std::string& folder) { return Folders::Instance().SweepDue(folder); }

void MarkSwept(const std::string& folder, const SweepStart& start) { Folders::Instance().MarkSwept(folder, start); }

FolderChange::FolderChange(const std::string& folder) : folder_(folder) {
  const KeptErrno kept;
  struct stat status {};
  if (stat(folder_.empty() ? "." : folder_.c_str(), &status) != 0) return;
  before_ = status;
  begun_ = Folders::Instance().Begin(StampOf(status));
}

FolderChange::~FolderChange() {
  const KeptErrno kept;
  if (before_ && !isDone_) Folders::Instance().End(StampOf(*before_), begun_, std::nullopt, {}, {});
}

void FolderChange::Done(std::string_view added, std::string_view removed) {
  if (!before_ || std::exchange(isDone_, true)) return;
  const KeptErrno kept;
  Folders::Instance().End(StampOf(*before_), begun_, StampOf(folder_), added, removed);
}

}  // namespace dqv
