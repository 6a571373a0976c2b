#include "dqv/platform/base/internal/filecalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace dqv {

FileCalls& TheFileCalls() {
  static constinit FileCalls calls = {
      .open = [](const char* path, int flags, mode_t mode) { return open(path, flags | O_CLOEXEC, mode); },
      .read = read,
      .write = write,
      .lseek = lseek,
      .stat = stat,
      .fstat = fstat,
      .access = [](const char* path, int mode) { return faccessat(AT_FDCWD, path, mode, AT_EACCESS); },
      .fchmod = fchmod,
      .fchown = fchown,
      .syncRange = [](int descriptor, off_t offset,
                      off_t size) { return sync_file_range(descriptor, offset, size, SYNC_FILE_RANGE_WRITE); },
      .fsync = fsync,
      .close = close,
      .rename = [](const char* from, const char* to,
                   unsigned flags) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags); },
      .link = link,
      .linkAt =
          [](int descriptor, const char* to) {
            // Through /proc any owner may do it; by the descriptor alone only a privileged one.
            const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
            const int result = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
            if (result == 0 || errno != ENOENT) return result;
            return linkat(descriptor, "", AT_FDCWD, to, AT_EMPTY_PATH);
          },
      .unlink = unlink,
      .flock = flock,
  };
  return calls;
}

}  // namespace dqv
