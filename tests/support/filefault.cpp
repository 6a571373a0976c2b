#include "support/filefault.h"

#include <atomic>
#include <cerrno>

namespace dqv::test {
namespace {

FileCalls real;
std::atomic<int> callsLeft;
std::atomic<bool> hasStruck;

int Fail(int error) {
  hasStruck = true;
  errno = error;
  return -1;
}

template <auto call, class... Arguments>
auto Counted(Arguments... arguments) -> decltype((real.*call)(arguments...)) {
  return callsLeft-- == 0 ? Fail(EIO) : (real.*call)(arguments...);
}

int CountedClose(int descriptor) {
  const int result = real.close(descriptor);  // A close that fails has still released the descriptor.
  return callsLeft-- == 0 ? Fail(EIO) : result;
}

}  // namespace

FileFault::FileFault(int call, bool isDiskFull) {
  real = TheFileCalls();
  callsLeft = call;
  hasStruck = false;
  TheFileCalls() = {Counted<&FileCalls::open>,   Counted<&FileCalls::read>,  Counted<&FileCalls::write>,
                    Counted<&FileCalls::fchmod>, Counted<&FileCalls::fsync>, CountedClose,
                    Counted<&FileCalls::rename>};
  if (isDiskFull) TheFileCalls().write = [](int, const void*, size_t) -> ssize_t { return Fail(ENOSPC); };
}

FileFault::~FileFault() { TheFileCalls() = real; }

bool FileFault::HasStruck() const { return hasStruck; }

}  // namespace dqv::test
