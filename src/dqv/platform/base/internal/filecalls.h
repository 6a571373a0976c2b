#pragma once

#include <sys/types.h>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The system calls behind reading and saving files. A test swaps entries to make the n-th call fail.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int descriptor, void* buffer, size_t size);
  ssize_t (*write)(int descriptor, const void* bytes, size_t size);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*fsync)(int descriptor);
  int (*close)(int descriptor);
  int (*rename)(const char* from, const char* to, unsigned flags);
};

/// Change it only while no other thread uses files.
DQV_API FileCalls& TheFileCalls();

}  // namespace dqv
