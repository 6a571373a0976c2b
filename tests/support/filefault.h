#pragma once

#include "dqv/platform/base/internal/filecalls.h"

namespace dqv::test {

/// While it lives, the library's file calls fail. Create it while no other thread uses files, and only one at a time.
class FileFault {
 public:
  /// Call number `call`, counted from 0 over every kind, fails with EIO; all others work.
  static FileFault AtCall(int call) { return {call, false}; }
  /// Every write fails with ENOSPC.
  static FileFault FullDisk() { return {-1, true}; }

  FileFault(const FileFault&) = delete;
  FileFault& operator=(const FileFault&) = delete;
  ~FileFault();

  bool HasStruck() const;

 private:
  FileFault(int call, bool isDiskFull);
};

}  // namespace dqv::test
