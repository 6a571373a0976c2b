#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The system calls behind reading, saving and locking files. A test swaps entries to make the n-th call fail. What
/// only finds a name (matching case, following links, listing and creating folders) does not come through here.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int descriptor, void* buffer, size_t size);
  ssize_t (*write)(int descriptor, const void* bytes, size_t size);
  off_t (*lseek)(int descriptor, off_t offset, int whence);
  int (*stat)(const char* path, struct stat* status);
  int (*fstat)(int descriptor, struct stat* status);
  /// With the effective ids, which a rename into the folder would use.
  int (*access)(const char* path, int mode);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*fchown)(int descriptor, uid_t owner, gid_t group);
  /// Starts writing back a range without waiting for it.
  int (*syncRange)(int descriptor, off_t offset, off_t size);
  int (*fsync)(int descriptor);
  int (*close)(int descriptor);
  int (*rename)(const char* from, const char* to, unsigned flags);
  int (*link)(const char* from, const char* to);
  /// Gives a file that was opened with O_TMPFILE the name `to`, which must be free.
  int (*linkAt)(int descriptor, const char* to);
  int (*unlink)(const char* path);
  int (*flock)(int descriptor, int operation);
};

/// Change it only while no other thread uses files.
DQV_API FileCalls& TheFileCalls();

}  // namespace dqv
