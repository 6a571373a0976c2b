#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/descriptor.h"

namespace dqv {

/// How the name of every temporary of a save begins. No name made from outside text may begin so.
inline constexpr std::string_view kTemporaryMark = ".saving-";

struct SaveOptions {
  /// The permissions of a file that is new, before the umask. An existing file keeps its own.
  mode_t mode = 0666;
  /// When false, a file that exists at the commit is left alone and the commit fails with EEXIST.
  bool mayReplace = true;
  /// Takes the path as it is spelled, so that a copied tree keeps two names that differ only in case.
  bool isExactPath = false;
};

/// Writes a file so that a crash or a full disk leaves either the old content or the new: the bytes go to a hidden file
/// beside it, which is synced and renamed by `Commit` and removed otherwise. A symbolic link is followed, and the
/// folder must exist. Hidden files that killed writers left in the same folder are removed first; one that a running
/// process is writing never is, in whatever namespace or on whatever host that process runs.
///
/// The first failure sticks and makes `Commit` fail, so callers need not check each write.
class DQV_API FileReplacement {
 public:
  explicit FileReplacement(const CString& path, SaveOptions options = {});
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  bool Write(std::string_view bytes);
  bool Seek(std::uint64_t position);
  std::uint64_t Position() const { return position_; }
  /// The temporary until the commit, for what is to be kept beside the bytes (extended attributes); -1 once it could
  /// not be created.
  int TemporaryDescriptor() const { return descriptor_.Get(); }
  bool Commit();
  /// Commits under another name in the same folder; also after a commit that failed with EEXIST, which leaves the
  /// temporary for this.
  bool CommitAs(const CString& path);

  /// The `errno` of the first failure, 0 while there was none.
  int Error() const { return error_; }

 private:
  bool Check(bool succeeded);
  /// Lets go of the temporary, removing it unless it has become the file.
  void Forget();
  bool Rename();

  SaveOptions options_;
  std::string target_;
  std::string temporary_;
  Descriptor descriptor_;
  Descriptor lock_;  ///< Shares the lock of `descriptor_`, and outlives it until the rename.
  std::pair<dev_t, ino_t> temporaryId_{};
  bool isRenamed_ = false;
  std::uint64_t position_ = 0;
  std::uint64_t flushed_ = 0;
  int error_ = 0;
};

/// A whole `FileReplacement` in one call. On failure `errno` tells why.
DQV_API bool SaveFile(const CString& path, std::string_view bytes, SaveOptions options = {});

/// A reader reports here whether a data file could be loaded. One that exists but could not is kept as NAME.damaged by
/// the next save of that path (NAME.damaged.2 and so on when that is taken), so one bad start destroys nothing. The
/// save fails if the file cannot be kept.
DQV_API void NoteLoadResult(const CString& path, bool loaded);

/// A reader reports here a data file that exists but could not be read, for the reason `error` (such as EMFILE or
/// EIO). What it holds is unknown, so each save of that path fails with that error and leaves it as it is, until a load
/// of it succeeds or the file is gone.
DQV_API void NoteUnreadFile(const CString& path, int error);

/// The error with which `path` was noted as unread, or 0.
DQV_API int UnreadFileError(const CString& path);

/// For a reader of a whole file: `readError` is 0 when the file was read, and then `isLoaded` says whether it loaded;
/// otherwise it is the `errno` of the failed read, and a file that exists is noted as unread.
DQV_API void NoteReadResult(const CString& path, int readError, bool isLoaded);

/// For a save whose result reaches no caller: a failure becomes a trace line that names the file and the reason that
/// `errno` holds. Returns `saved`.
DQV_API bool TraceFailedSave(const CString& path, bool saved);

/// Where a save of `path` lands: its native form with every link followed, whether or not the file exists.
DQV_API Utf8Text SaveTargetOf(const CString& path);

}  // namespace dqv
