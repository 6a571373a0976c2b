#include "dqv/platform/base/internal/filecalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace dqv {

FileCalls& TheFileCalls() {
  static constinit FileCalls calls = {
      .open = [](const char* path, int flags, mode_t mode) { return open(path, flags | O_CLOEXEC, mode); },
      .read = read,
      .write = write,
      .fchmod = fchmod,
      .fsync = fsync,
      .close = close,
      .rename = [](const char* from, const char* to,
                   unsigned flags) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags); },
  };
  return calls;
}

}  // namespace dqv
