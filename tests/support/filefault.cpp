/*
 * Makes chosen file calls fail by swapping the table behind `TheFileCalls` for wrappers, and puts
 * the saved table back on destruction. A `Counted` wrapper asks `IsDue` whether its turn has come,
 * then either sets `errno` and returns -1 or forwards to `real`. This state is shared by the whole
 * process, so two faults must not overlap: the second would save the first one's wrappers as
 * `real`, and they would then call themselves.
 */
#include "support/filefault.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace dqv::test {
namespace {

FileCalls real;
std::atomic<int> callsLeft;
std::atomic<const char*> struck;
std::atomic<const char*> wantedKind;  // Null when calls are counted.
std::atomic<int> failure;

bool IsDue(const char* kind) {
  const char* wanted = wantedKind;
  // The old value is compared: with `callsLeft` at 2, successive calls see 2, 1 and 0, and the
  // third fails. Later calls see negative numbers and go through, as they do from the start when
  // it begins at -1.
  if (wanted == nullptr) return callsLeft-- == 0;
  return struck == nullptr && std::strcmp(kind, wanted) == 0;
}

int Fail(const char* kind, int error) {
  struck = kind;
  errno = error;
  return -1;
}

/// A name that can be a template argument.
template <std::size_t size>
struct Kind {
  constexpr Kind(const char (&name)[size]) { std::copy_n(name, size, text); }  // NOLINT: converts a literal
  char text[size];
};

template <auto call, Kind kind, class... Arguments>
auto Counted(Arguments... arguments) -> decltype((real.*call)(arguments...)) {
  return IsDue(kind.text) ? Fail(kind.text, failure) : (real.*call)(arguments...);
}

int CountedClose(int descriptor) {
  const int result = real.close(descriptor);  // A close that fails has still released the descriptor.
  return IsDue("close") ? Fail("close", failure) : result;
}

}  // namespace

FileFault::FileFault(int call, bool isDiskFull, int error) {
  real = TheFileCalls();
  failure = error;
  callsLeft = call;
  wantedKind = nullptr;
  struck = nullptr;
  TheFileCalls() = {
      .open = Counted<&FileCalls::open, "open">,
      .read = Counted<&FileCalls::read, "read">,
      .write = Counted<&FileCalls::write, "write">,
      .lseek = Counted<&FileCalls::lseek, "lseek">,
      .stat = Counted<&FileCalls::stat, "stat">,
      .fstat = Counted<&FileCalls::fstat, "fstat">,
      .access = Counted<&FileCalls::access, "access">,
      .fchmod = Counted<&FileCalls::fchmod, "fchmod">,
      .fchown = Counted<&FileCalls::fchown, "fchown">,
      .syncRange = Counted<&FileCalls::syncRange, "syncRange">,
      .fsync = Counted<&FileCalls::fsync, "fsync">,
      .close = CountedClose,
      .rename = Counted<&FileCalls::rename, "rename">,
      .link = Counted<&FileCalls::link, "link">,
      .linkAt = Counted<&FileCalls::linkAt, "linkAt">,
      .unlink = Counted<&FileCalls::unlink, "unlink">,
      .flock = Counted<&FileCalls::flock, "flock">,
  };
  if (isDiskFull) TheFileCalls().write = [](int, const void*, size_t) -> ssize_t { return Fail("write", ENOSPC); };
}

// The kind is set after the delegated constructor, which clears it.
FileFault::FileFault(const char* kind) : FileFault(-1, false) { wantedKind = kind; }

FileFault::~FileFault() { TheFileCalls() = real; }

bool FileFault::HasStruck() const { return struck != nullptr; }

std::string FileFault::Struck() const {
  const char* kind = struck;
  return kind != nullptr ? kind : "";
}

Failures FailEachCall(const std::function<void()>& prepare, const std::function<bool()>& save,
                      const std::function<void(bool saved)>& check) {
  Failures failures;
  // A save of three file calls, with a `check` that makes none, takes four rounds: calls 0 to 2
  // fail in turn, and round 3 strikes nothing and ends the loop. The fault dies with its round, so
  // `prepare` runs on the real calls.
  for (int call = 0;; ++call) {
    prepare();
    const auto fault = FileFault::AtCall(call);
    const bool saved = save();
    // Kept aside because the bookkeeping on the next line may change `errno`.
    const int error = errno;
    if (fault.HasStruck()) (saved ? failures.harmless : failures.fatal).push_back(fault.Struck());
    errno = error;
    check(saved);
    if (!fault.HasStruck()) return failures;
  }
}

}  // namespace dqv::test
