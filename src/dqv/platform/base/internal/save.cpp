#include "dqv/platform/base/internal/save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/internal/random.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

/// Renames without replacing. Not every file system has the flag for that; most of the others have hard links.
bool RenameToFreeName(const std::string& from, const std::string& to) {
  const FileCalls& calls = TheFileCalls();
  if (calls.rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL || calls.link(from.c_str(), to.c_str()) != 0) return false;
  calls.unlink(from.c_str());
  return true;
}

/// The file system has no hard links, or does not let us make one to this file.
bool CannotLink(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

class DamagedFiles {
 public:
  static DamagedFiles& Instance() {
    // Never destroyed: a client may save from a static destructor.
    static DamagedFiles& files = *new DamagedFiles;
    return files;
  }

  void Note(const std::string& target, bool isDamaged) {
    const MutexLock lock(mutex_);
    if (isDamaged) {
      targets_.insert(target);
    } else {
      targets_.erase(target);
    }
  }

  /// True when `target` may now be replaced.
  bool SetAside(const std::string& target) {
    const MutexLock lock(mutex_);
    if (!targets_.contains(target)) return true;
    for (int number = 1;; ++number) {
      const std::string kept = target + ".damaged" + (number == 1 ? "" : "." + std::to_string(number));
      // A second name is better than a move: the file is never absent.
      if (TheFileCalls().link(target.c_str(), kept.c_str()) == 0 ||
          (CannotLink(errno) && RenameToFreeName(target, kept))) {
        WriteTrace(Formatted("\nQv_File: kept an unreadable file as %s ", FromNativePath(Utf8View(kept))));
        break;
      }
      if (errno == ENOENT) break;
      if (errno != EEXIST) return false;
    }
    targets_.erase(target);
    return true;
  }

 private:
  Mutex mutex_;
  std::set<std::string> targets_ GUARDED_BY(mutex_);
};

/// A temporary is ".saving-", its writer's process id, '-', a random part, '-' and as much of the target's name as
/// fits.
constexpr std::string_view kTemporaryMark = ".saving-";
constexpr std::size_t kRandomLength = 12;
constexpr std::size_t kLongestName = NAME_MAX;

std::string TemporaryName(const std::string& targetName) {
  std::string name = std::string(kTemporaryMark) + std::to_string(getpid()) + '-' + RandomText(kRandomLength) + '-';
  return name + targetName.substr(0, kLongestName - std::min(name.size(), kLongestName));
}

/// The writer of a temporary of `targetName`, or nothing when `name` is none.
std::optional<pid_t> WriterOf(std::string_view name, std::string_view targetName) {
  const bool isCut = name.size() == kLongestName;
  if (!name.starts_with(kTemporaryMark)) return std::nullopt;
  name.remove_prefix(kTemporaryMark.size());
  pid_t writer = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), writer);
  name.remove_prefix(static_cast<std::size_t>(end - name.data()));
  if (error != std::errc() || writer <= 0 || name.size() <= kRandomLength + 2 || name[0] != '-' ||
      name[kRandomLength + 1] != '-') {
    return std::nullopt;
  }
  name.remove_prefix(kRandomLength + 2);
  const bool isOfTarget = name == targetName || (isCut && targetName.starts_with(name));
  return isOfTarget ? std::optional(writer) : std::nullopt;
}

/// The temporaries that this process is writing.
class OwnTemporaries {
 public:
  static OwnTemporaries& Instance() {
    // Never destroyed: a client may save from a static destructor.
    static OwnTemporaries& temporaries = *new OwnTemporaries;
    return temporaries;
  }

  void Add(const std::string& path) {
    const MutexLock lock(mutex_);
    paths_.insert(path);
  }
  void Remove(const std::string& path) {
    const MutexLock lock(mutex_);
    paths_.erase(path);
  }
  bool Contains(const std::string& path) {
    const MutexLock lock(mutex_);
    return paths_.contains(path);
  }

 private:
  Mutex mutex_;
  std::set<std::string> paths_ GUARDED_BY(mutex_);
};

/// A process id alone may have been reused, or mean another process in another namespace or on another host; a lock
/// alone is missing in the moment between creating a temporary and locking it. So a temporary is stale only when both
/// say so: its writer is not running (or is this process, which does not own it), and no one holds its lock.
void RemoveIfStale(const std::string& path, pid_t writer) {
  const bool isRunning =
      writer == getpid() ? OwnTemporaries::Instance().Contains(path) : kill(writer, 0) == 0 || errno == EPERM;
  if (isRunning) return;
  const FileCalls& calls = TheFileCalls();
  const Descriptor file(calls.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (file.IsOpen() && calls.flock(file.Get(), LOCK_EX | LOCK_NB) == 0) calls.unlink(path.c_str());
}

/// What killed writers left of the target's temporaries. Each costs a listing of the folder; the rest is best effort.
void RemoveStaleTemporaries(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  const std::string targetName = fs::path(target).filename();
  std::error_code error;
  for (fs::directory_iterator at(folder, error), end; !error && at != end; at.increment(error)) {
    const std::string name = at->path().filename();
    if (const std::optional<pid_t> writer = WriterOf(name, targetName)) RemoveIfStale(folder / name, *writer);
  }
}

/// Makes a rename survive a power cut. The new content is in place either way, so a failure is not the save's.
void SyncFolderOf(const std::string& target) {
  const FileCalls& calls = TheFileCalls();
  const Descriptor folder(calls.open(fs::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY, 0));
  if (folder.IsOpen()) calls.fsync(folder.Get());
}

std::string FollowLinks(const std::string& native) {
  constexpr int kMostLinks = 40;
  std::error_code error;
  fs::path target = fs::absolute(native, error);
  for (int links = 0; !target.empty() && links < kMostLinks; ++links) {
    const fs::path next = fs::read_symlink(target, error);
    if (error) {
      const fs::path folder = fs::canonical(target.parent_path(), error);
      return error ? target : folder / target.filename();
    }
    target = target.parent_path() / next;
  }
  return {};
}

}  // namespace

Utf8Text SaveTargetOf(const CString& path) { return Utf8Text(FollowLinks(ToNativePath(path).str())); }

FileReplacement::FileReplacement(const CString& path, SaveOptions options)
    : options_(options),
      target_(options.isExactPath ? FollowLinks(ToExactNativePath(path).str()) : SaveTargetOf(path).str()) {
  const FileCalls& calls = TheFileCalls();
  struct stat old {};
  const bool exists = !target_.empty() && calls.stat(target_.c_str(), &old) == 0;
  if (target_.empty()) {
    error_ = ENOENT;
  } else if (!exists && errno != ENOENT) {
    Check(false);  // Whether there is a file to keep is unknown.
  } else if (exists && !S_ISREG(old.st_mode)) {
    error_ = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
  } else if (exists && options_.mayReplace) {
    Check(calls.access(target_.c_str(), W_OK) == 0);  // A rename would ignore write protection.
  }
  if (error_ != 0) return;

  // Only a replacement looks: unpacking thousands of new files into one folder would list it once for each.
  if (exists) RemoveStaleTemporaries(target_);
  std::string temporary = fs::path(target_).replace_filename(TemporaryName(fs::path(target_).filename()));
  OwnTemporaries::Instance().Add(temporary);
  const mode_t mode = exists ? S_IRUSR | S_IWUSR : options_.mode;
  descriptor_ = Descriptor(calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
  if (!Check(descriptor_.IsOpen())) {
    OwnTemporaries::Instance().Remove(temporary);
    return;
  }
  temporary_ = std::move(temporary);
  // Held until the temporary is gone, so that no other process takes it for a killed writer's. A file system without
  // locks leaves only the process id to tell.
  if (calls.flock(descriptor_.Get(), LOCK_EX | LOCK_NB) == 0) {
    lock_ = Descriptor(fcntl(descriptor_.Get(), F_DUPFD_CLOEXEC, 0));
  }
  if (!exists) return;

  // Only root may give a file away, and some file systems have no permissions to keep.
  [[maybe_unused]] const bool keptOwner = calls.fchown(descriptor_.Get(), old.st_uid, old.st_gid) == 0 ||
                                          calls.fchown(descriptor_.Get(), static_cast<uid_t>(-1), old.st_gid) == 0;
  Check(calls.fchmod(descriptor_.Get(), old.st_mode & ACCESSPERMS) == 0 || errno == EPERM || errno == ENOTSUP);
}

FileReplacement::~FileReplacement() { Forget(); }

void FileReplacement::Forget() {
  if (temporary_.empty()) return;
  if (!isRenamed_) TheFileCalls().unlink(temporary_.c_str());
  OwnTemporaries::Instance().Remove(temporary_);
  temporary_.clear();
  lock_ = Descriptor();
}

bool FileReplacement::Check(bool succeeded) {
  if (!succeeded && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return error_ == 0;
}

bool FileReplacement::Write(std::string_view bytes) {
  while (error_ == 0 && !bytes.empty()) {
    const ssize_t count = TheFileCalls().write(descriptor_.Get(), bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (!Check(count > 0)) break;
    bytes.remove_prefix(static_cast<std::size_t>(count));
    position_ += static_cast<std::uint64_t>(count);
  }
  // Let the disk work while a large file is still being produced, so that little is left for the commit.
  constexpr std::uint64_t kFlushStep = 8 << 20;
  if (error_ == 0 && position_ >= flushed_ + kFlushStep) {
    TheFileCalls().syncRange(descriptor_.Get(), static_cast<off_t>(flushed_), static_cast<off_t>(position_ - flushed_));
    flushed_ = position_;
  }
  return error_ == 0;
}

bool FileReplacement::Seek(std::uint64_t position) {
  position_ = position;
  return error_ == 0 && Check(TheFileCalls().lseek(descriptor_.Get(), static_cast<off_t>(position), SEEK_SET) >= 0);
}

bool FileReplacement::Commit() {
  const FileCalls& calls = TheFileCalls();
  if (error_ != 0 || !Check(calls.fsync(descriptor_.Get()) == 0) || !Check(calls.close(descriptor_.Release()) == 0)) {
    return false;
  }
  return Rename();
}

bool FileReplacement::CommitAs(const CString& path) {
  const bool isAfterTakenName = error_ == EEXIST && !descriptor_.IsOpen() && !temporary_.empty();
  std::string target = options_.isExactPath ? FollowLinks(ToExactNativePath(path).str()) : SaveTargetOf(path).str();
  if (target.empty() || fs::path(target).parent_path() != fs::path(temporary_).parent_path()) {
    error_ = error_ != 0 ? error_ : EXDEV;
    return false;
  }
  target_ = std::move(target);
  if (!isAfterTakenName) return Commit();
  error_ = 0;
  return Rename();
}

bool FileReplacement::Rename() {
  const FileCalls& calls = TheFileCalls();
  const bool renamed = options_.mayReplace ? DamagedFiles::Instance().SetAside(target_) &&
                                                 calls.rename(temporary_.c_str(), target_.c_str(), 0) == 0
                                           : RenameToFreeName(temporary_, target_);
  if (!Check(renamed)) return false;
  isRenamed_ = true;
  Forget();
  SyncFolderOf(target_);
  return true;
}

bool SaveFile(const CString& path, std::string_view bytes, SaveOptions options) {
  int error = 0;
  {
    FileReplacement file(path, options);
    if (file.Write(bytes) && file.Commit()) return true;
    error = file.Error();
  }
  errno = error;
  return false;
}

bool TraceFailedSave(const CString& path, bool saved) {
  if (!saved) WriteTrace(Formatted("\nQv_File: cannot save %s: %s ", path, std::generic_category().message(errno)));
  return saved;
}

void NoteLoadResult(const CString& path, bool loaded) {
  DamagedFiles::Instance().Note(SaveTargetOf(path).str(), !loaded && PathExists(path));
}

}  // namespace dqv
