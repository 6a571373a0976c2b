#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "dqv/platform/base/internal/filecalls.h"

namespace dqv::test {

/// While it lives, the library's file calls fail. Create it while no other thread uses files, and only one at a time.
class FileFault {
 public:
  /// Call number `call`, counted from 0 over every kind, fails with `error`; all others work.
  static FileFault AtCall(int call, int error = EIO) { return {call, false, error}; }
  /// The first call of that kind, such as "read", fails with EIO.
  static FileFault AtFirst(const char* kind) { return FileFault(kind); }
  /// Every write fails with ENOSPC.
  static FileFault FullDisk() { return {-1, true}; }

  FileFault(const FileFault&) = delete;
  FileFault& operator=(const FileFault&) = delete;
  ~FileFault();

  bool HasStruck() const;
  /// The kind of call that failed, such as "link"; empty while none has.
  std::string Struck() const;

 private:
  FileFault(int call, bool isDiskFull, int error = EIO);
  explicit FileFault(const char* kind);
};

/// The kinds of the calls that, failing one at a time, failed a save, and those whose failure it survived.
struct Failures {
  std::vector<std::string> fatal;
  std::vector<std::string> harmless;
};

/// Fails each file call of `save` in turn, from a fresh `prepare` each time, until one runs without a failure. `check`
/// sees each outcome, with `errno` as the save left it.
Failures FailEachCall(const std::function<void()>& prepare, const std::function<bool()>& save,
                      const std::function<void(bool saved)>& check);

}  // namespace dqv::test
