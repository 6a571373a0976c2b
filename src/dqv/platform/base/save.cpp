/*
 * Saves a file so that its path leads to either the old content or the whole new one.
 * `FileReplacement` writes to a temporary file in the target's folder, and `Commit` syncs, closes
 * and renames it into place; destroyed before that, it removes the temporary file. The first error
 * sticks and makes the later steps return false. `NoteLoadResult` records for the whole process
 * which existing files failed to load, and a replacing `Commit` first keeps such a file under a
 * second name.
 */
#include "dqv/platform/base/save.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/random.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

/// Renames without replacing. Not every file system has the flag for that; most of the others have hard links.
bool RenameToFreeName(const std::string& from, const std::string& to) {
  if (TheFileCalls().rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL means that the flag is not supported here. link() refuses a taken name too, with
  // EEXIST, so callers see the same errno either way.
  if (errno != EINVAL || link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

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
      // Tries x.dat.damaged, then x.dat.damaged.2 and so on, so copies kept earlier survive.
      const std::string kept = target + ".damaged" + (number == 1 ? "" : "." + std::to_string(number));
      // A second name is better than a move: the file is never absent.
      if (link(target.c_str(), kept.c_str()) == 0 || (errno != EEXIST && RenameToFreeName(target, kept))) {
        WriteTrace(Formatted("\nQv_File: kept an unreadable file as %s ", FromNativePath(kept)));
        break;
      }
      // The target is gone, so there is nothing to keep. After a failure on the next line the
      // entry stays, and a later save tries again.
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

/// Makes a rename survive a power cut. The new content is in place either way, so a failure is not the save's.
void SyncFolderOf(const std::string& target) {
  const Descriptor folder(open(fs::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.IsOpen()) fsync(folder.Get());
}

// A rename onto a symbolic link would replace the link itself, so the target is the file at its
// end. Empty for an empty path and after 40 links, which also ends a circle of them.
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

std::string SaveTargetOf(const CString& path) { return FollowLinks(ToNativePath(path)); }

FileReplacement::FileReplacement(const CString& path, SaveOptions options)
    : options_(options), target_(options.isExactPath ? FollowLinks(ToExactNativePath(path)) : SaveTargetOf(path)) {
  struct stat old {};
  const bool exists = stat(target_.c_str(), &old) == 0;
  if (target_.empty()) {
    error_ = ENOENT;
  } else if (exists && !S_ISREG(old.st_mode)) {
    error_ = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
  } else if (exists && options_.mayReplace) {
    Check(faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) == 0);  // A rename would ignore write protection.
  }
  if (error_ != 0) return;

  // In the target's own folder, because a rename cannot cross file systems.
  const std::string temporary = fs::path(target_).replace_filename(".saving-" + RandomText(12));
  // Private to this user until the old owner and permissions are applied below.
  const mode_t mode = exists ? S_IRUSR | S_IWUSR : options_.mode;
  descriptor_ = Descriptor(TheFileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
  if (!Check(descriptor_.IsOpen())) return;
  // Set only once the file is ours, so that the destructor cannot remove one that O_EXCL ran into.
  temporary_ = temporary;
  if (!exists) return;

  // Only root may give a file away, and some file systems have no permissions to keep.
  [[maybe_unused]] const bool keptOwner = fchown(descriptor_.Get(), old.st_uid, old.st_gid) == 0 ||
                                          fchown(descriptor_.Get(), static_cast<uid_t>(-1), old.st_gid) == 0;
  Check(TheFileCalls().fchmod(descriptor_.Get(), old.st_mode & ACCESSPERMS) == 0 || errno == EPERM || errno == ENOTSUP);
}

FileReplacement::~FileReplacement() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

// Has to follow the system call directly, since it reads errno. After an earlier error it returns
// false even for a success.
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
  // With `flushed_` at 0, writes of 3 MiB start the disk at the third one, for 9 MiB. After a seek
  // backwards nothing starts until the position is a full step past the old mark.
  if (error_ == 0 && position_ >= flushed_ + kFlushStep) {
    sync_file_range(descriptor_.Get(), static_cast<off_t>(flushed_), static_cast<off_t>(position_ - flushed_),
                    SYNC_FILE_RANGE_WRITE);
    flushed_ = position_;
  }
  return error_ == 0;
}

bool FileReplacement::Seek(std::uint64_t position) {
  position_ = position;
  return error_ == 0 && Check(lseek(descriptor_.Get(), static_cast<off_t>(position), SEEK_SET) >= 0);
}

bool FileReplacement::Commit() {
  const FileCalls& calls = TheFileCalls();
  // Without the sync before the rename, a power cut could leave the name on incomplete content.
  // `Release` gives the descriptor up first, as close() must not be repeated even when it fails.
  if (error_ != 0 || !Check(calls.fsync(descriptor_.Get()) == 0) || !Check(calls.close(descriptor_.Release()) == 0)) {
    return false;
  }
  // Without `mayReplace`, a file that already has the name makes this fail with EEXIST.
  const bool renamed = options_.mayReplace ? DamagedFiles::Instance().SetAside(target_) &&
                                                 calls.rename(temporary_.c_str(), target_.c_str(), 0) == 0
                                           : RenameToFreeName(temporary_, target_);
  if (!Check(renamed)) return false;
  temporary_.clear();
  SyncFolderOf(target_);
  return true;
}

bool SaveFile(const CString& path, std::string_view bytes, SaveOptions options) {
  int error = 0;
  {
    FileReplacement file(path, options);
    if (file.Write(bytes) && file.Commit()) return true;
    // Read before the destructor runs and put into errno after it, since its unlink() may change
    // errno.
    error = file.Error();
  }
  errno = error;
  return false;
}

// A load that failed because the file is missing notes no damage, and a successful one clears an
// earlier note.
void NoteLoadResult(const CString& path, bool loaded) {
  DamagedFiles::Instance().Note(SaveTargetOf(path), !loaded && PathExists(path));
}

}  // namespace dqv
