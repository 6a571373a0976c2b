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
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/internal/folderindex.h"
#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/internal/random.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

/// The file system has no hard links, or does not let us make one to this file.
bool CannotLink(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

/// Renames without replacing. Not every file system has the flag for that; most of the others have hard links. On the
/// rest the name is looked at and then taken, which is not one step: of two writers that take one free name in the
/// same moment, the later replaces the earlier. The folder is not locked for it, as a profile's writer holds that lock
/// while it saves.
bool RenameToFreeName(const std::string& from, const std::string& to) {
  const FileCalls& calls = TheFileCalls();
  if (calls.rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (calls.link(from.c_str(), to.c_str()) == 0) {
    calls.unlink(from.c_str());
    return true;
  }
  if (!CannotLink(errno)) return false;
  struct stat status {};
  if (lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && calls.rename(from.c_str(), to.c_str(), 0) == 0;
}

/// A file by its folder's device and inode and its name, so that every way of reaching it finds the same.
using NamedFile = std::tuple<dev_t, ino_t, std::string>;

std::optional<NamedFile> NamedFileOf(const std::string& target) {
  const fs::path path = target;
  struct stat folder {};
  if (stat(path.parent_path().c_str(), &folder) != 0) return std::nullopt;
  return NamedFile{folder.st_dev, folder.st_ino, path.filename().native()};
}

/// What readers found of the data files that they could not load. A record must never be missed by a save that
/// reaches the same file under another path, such as through a bind mount.
class DamagedFiles {
 public:
  static DamagedFiles& Instance() {
    // Never destroyed: a client may save from a static destructor.
    static DamagedFiles& files = *new DamagedFiles;
    return files;
  }

  /// `error` is 0 for a file that was read and is damaged, else why it could not be read.
  void Note(const std::string& target, bool isFailed, int error = 0) {
    const std::optional<NamedFile> file = NamedFileOf(target);
    if (!file) return;  // Without its folder there is no file.
    const MutexLock lock(mutex_);
    if (isFailed) {
      files_[*file] = error;
    } else {
      files_.erase(*file);
    }
  }

  int UnreadError(const std::string& target) {
    const std::optional<NamedFile> file = NamedFileOf(target);
    const MutexLock lock(mutex_);
    const auto found = file ? files_.find(*file) : files_.end();
    return found == files_.end() ? 0 : found->second;
  }

  /// True when `target` may now be replaced.
  bool SetAside(const std::string& target) {
    const std::optional<NamedFile> file = NamedFileOf(target);
    const MutexLock lock(mutex_);
    const auto found = file ? files_.find(*file) : files_.end();
    if (found == files_.end()) return true;
    if (found->second != 0) {
      // Nothing is known of what it holds, so nothing may take its place; once it is gone, nothing is lost.
      struct stat status {};
      if (lstat(target.c_str(), &status) == 0 || errno != ENOENT) {
        errno = found->second;
        return false;
      }
      files_.erase(found);
      return true;
    }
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
    files_.erase(found);
    return true;
  }

 private:
  Mutex mutex_;
  const RenewedInForkChild renewal_{mutex_};  // A trace is written while it is held.
  std::map<NamedFile, int> files_ GUARDED_BY(mutex_);
};

/// A temporary is `kTemporaryMark`, its writer's process id, '-', a random part, '-' and as much of the target's name
/// as fits. Where a temporary cannot be made nameless first, it is made under ".saving-new-", the process id, '-' and a
/// random part, and renamed once it is locked. The sweep must never take for a temporary a name that another writer
/// could have made, so it reads only names of exactly these forms.
constexpr std::string_view kUnsweptMark = "new-";
constexpr std::size_t kRandomLength = 12;
constexpr std::size_t kLongestName = NAME_MAX;
constexpr pid_t kHighestPid = 4 << 20;  // What a kernel can be set to give at most.

std::string TemporaryName(const std::string& targetName) {
  std::string name = std::string(kTemporaryMark) + std::to_string(getpid()) + '-' + RandomText(kRandomLength) + '-';
  return name + targetName.substr(0, kLongestName - std::min(name.size(), kLongestName));
}

std::string UnsweptName() {
  return std::string(kTemporaryMark) + std::string(kUnsweptMark) + std::to_string(getpid()) + '-' +
         RandomText(kRandomLength);
}

/// A process id as written, without a leading zero, and the '-' after it.
std::optional<pid_t> TakePid(std::string_view& name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || pid > kHighestPid || name[0] == '0' || end == name.data() + name.size() ||
      *end != '-') {
    return std::nullopt;
  }
  name.remove_prefix(static_cast<std::size_t>(end - name.data()) + 1);
  return pid;
}

bool TakeRandomPart(std::string_view& name) {
  const auto isRandom = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  if (name.size() < kRandomLength || !std::all_of(name.begin(), name.begin() + kRandomLength, isRandom)) return false;
  name.remove_prefix(kRandomLength);
  return true;
}

/// The writer of a temporary, or nothing when `name` is none.
std::optional<pid_t> WriterOf(std::string_view name) {
  if (!name.starts_with(kTemporaryMark)) return std::nullopt;
  name.remove_prefix(kTemporaryMark.size());
  const bool isUnswept = name.starts_with(kUnsweptMark);
  if (isUnswept) name.remove_prefix(kUnsweptMark.size());
  const std::optional<pid_t> writer = TakePid(name);
  if (!writer || !TakeRandomPart(name)) return std::nullopt;
  if (isUnswept ? !name.empty() : name.size() < 2 || name[0] != '-') return std::nullopt;
  return writer;
}

using FileId = std::pair<dev_t, ino_t>;

FileId IdOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

/// The temporaries that this process is writing, by file rather than by name, since the same folder may be reached
/// under several names.
class OwnTemporaries {
 public:
  static OwnTemporaries& Instance() {
    // Never destroyed: a client may save from a static destructor.
    static OwnTemporaries& temporaries = *new OwnTemporaries;
    return temporaries;
  }

  void Add(FileId file) {
    const MutexLock lock(mutex_);
    files_.insert(file);
  }
  void Remove(FileId file) {
    const MutexLock lock(mutex_);
    files_.erase(file);
  }
  bool Contains(FileId file) {
    const MutexLock lock(mutex_);
    return files_.contains(file);
  }

 private:
  Mutex mutex_;
  const RenewedInForkChild renewal_{mutex_};
  std::set<FileId> files_ GUARDED_BY(mutex_);
};

/// A temporary is locked as it is made, and the lock dies with its writer, so one that can be locked is stale. A file
/// system without locks refuses every lock, and then nothing is removed. A running writer by the name's process id is
/// left alone all the same, for writers that do not lock at once. False when the file is left as another writer's,
/// which may end at any time without a change to the folder.
bool RemoveIfStale(const fs::path& folder, const std::string& name, pid_t writer) {
  if (writer != getpid() && (kill(writer, 0) == 0 || errno == EPERM)) return false;
  const FileCalls& calls = TheFileCalls();
  const std::string path = folder / name;
  const Descriptor file(calls.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
  struct stat opened {};
  if (!file.IsOpen() || calls.fstat(file.Get(), &opened) != 0) return !file.IsOpen() && errno == ENOENT;
  if (OwnTemporaries::Instance().Contains(IdOf(opened))) return true;
  if (calls.flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  // The lock holds what was opened; the name must still be that file.
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0 || IdOf(named) != IdOf(opened)) return false;
  FolderChange change(folder);
  if (calls.unlink(path.c_str()) != 0) return false;
  change.Done({}, name);
  return true;
}

/// What killed writers left in the target's folder. Each sweep costs a listing, so a folder that has not changed since
/// the last one, but for this process's own saves, is not swept again, unless it left another writer's temporaries.
/// The rest is best effort.
void RemoveStaleTemporaries(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  const std::optional<SweepStart> start = SweepDue(folder);
  if (!start) return;
  std::vector<std::pair<std::string, pid_t>> temporaries;
  std::error_code error;
  for (fs::directory_iterator at(folder, error), end; !error && at != end; at.increment(error)) {
    std::string name = at->path().filename();
    if (const std::optional<pid_t> writer = WriterOf(name)) temporaries.emplace_back(std::move(name), *writer);
  }
  bool isClean = !error;
  for (const auto& [name, writer] : temporaries) isClean = RemoveIfStale(folder, name, writer) && isClean;
  if (isClean) MarkSwept(folder, *start);
}

/// The system cannot make a nameless file there, or cannot give it a name.
bool IsNamelessRefused(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT || error == EPERM;
}

/// The file system refuses the call, as opposed to failing it.
bool IsRefused(int error) { return error == EINVAL || error == ENOSYS || error == ENOLCK || CannotLink(error); }

/// Opens the new temporary `path` and counts it as this process's own. It is locked before it has a name, unless the
/// file system has no locks. Where it can be given that name only by replacing what may be there, it keeps the name
/// under which it was locked, and `path` becomes that.
Descriptor OpenTemporary(fs::path& path, mode_t mode, bool& isLocked, FileId& id) {
  const FileCalls& calls = TheFileCalls();
  const fs::path folder = path.parent_path();
  const auto adopt = [&](const Descriptor& file) {
    struct stat status {};
    if (calls.fstat(file.Get(), &status) != 0) return false;
    id = IdOf(status);
    OwnTemporaries::Instance().Add(id);
    isLocked = calls.flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
    return true;
  };

  Descriptor file(calls.open(folder.c_str(), O_WRONLY | O_TMPFILE, mode));
  if (file.IsOpen()) {
    if (!adopt(file)) return {};
    FolderChange change(folder);
    if (calls.linkAt(file.Get(), path.c_str()) == 0) {
      change.Done(path.filename().native(), {});
      return file;
    }
    const int error = errno;
    OwnTemporaries::Instance().Remove(id);
    errno = error;
  }
  if (!IsNamelessRefused(errno)) return {};

  const fs::path unswept = folder / UnsweptName();
  file = Descriptor(calls.open(unswept.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
  if (file.IsOpen() && adopt(file)) {
    // Before the lock, a sweep in another process namespace, where our id names nothing, may have taken it.
    struct stat named {};
    if (lstat(unswept.c_str(), &named) != 0 || IdOf(named) != id) {
      OwnTemporaries::Instance().Remove(id);
      errno = EAGAIN;
      return {};
    }
    if (RenameToFreeName(unswept, path)) return file;
    if (IsRefused(errno)) {
      path = unswept;
      return file;
    }
    OwnTemporaries::Instance().Remove(id);
  }
  if (file.IsOpen()) {
    const int error = errno;
    calls.unlink(unswept.c_str());
    errno = error;
  }
  return {};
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

  // Only a replacement looks, and only once while the folder stays as this process left it: unpacking or saving
  // thousands of files in one folder would list it once for each.
  if (exists) RemoveStaleTemporaries(target_);
  fs::path temporary = fs::path(target_).replace_filename(TemporaryName(fs::path(target_).filename()));
  bool isLocked = false;
  descriptor_ = OpenTemporary(temporary, exists ? S_IRUSR | S_IWUSR : options_.mode, isLocked, temporaryId_);
  if (!Check(descriptor_.IsOpen())) return;
  temporary_ = std::move(temporary).native();
  // Held until the temporary is gone, so that no other process takes it for a killed writer's.
  if (isLocked) lock_ = Descriptor(fcntl(descriptor_.Get(), F_DUPFD_CLOEXEC, 0));
  if (!exists) return;

  // Only root may give a file away, and some file systems have no permissions to keep.
  [[maybe_unused]] const bool keptOwner = calls.fchown(descriptor_.Get(), old.st_uid, old.st_gid) == 0 ||
                                          calls.fchown(descriptor_.Get(), static_cast<uid_t>(-1), old.st_gid) == 0;
  Check(calls.fchmod(descriptor_.Get(), old.st_mode & ACCESSPERMS) == 0 || errno == EPERM || errno == ENOTSUP ||
        errno == ENOSYS);
}

FileReplacement::~FileReplacement() { Forget(); }

void FileReplacement::Forget() {
  if (temporary_.empty()) return;
  if (!isRenamed_) {
    const fs::path temporary = temporary_;
    FolderChange change(temporary.parent_path());
    if (TheFileCalls().unlink(temporary_.c_str()) == 0) change.Done({}, temporary.filename().native());
  }
  OwnTemporaries::Instance().Remove(temporaryId_);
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
  if (options_.mayReplace && !Check(DamagedFiles::Instance().SetAside(target_))) return false;
  const fs::path target = target_;
  FolderChange change(target.parent_path());
  const bool renamed = options_.mayReplace ? calls.rename(temporary_.c_str(), target_.c_str(), 0) == 0
                                           : RenameToFreeName(temporary_, target_);
  if (!Check(renamed)) return false;
  change.Done(target.filename().native(), fs::path(temporary_).filename().native());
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

void NoteUnreadFile(const CString& path, int error) {
  DamagedFiles::Instance().Note(SaveTargetOf(path).str(), PathExists(path), error != 0 ? error : EIO);
}

int UnreadFileError(const CString& path) { return DamagedFiles::Instance().UnreadError(SaveTargetOf(path).str()); }

void NoteReadResult(const CString& path, int readError, bool isLoaded) {
  if (readError == 0 || readError == ENOENT) {
    NoteLoadResult(path, readError == 0 && isLoaded);
  } else {
    NoteUnreadFile(path, readError);
  }
}

}  // namespace dqv
