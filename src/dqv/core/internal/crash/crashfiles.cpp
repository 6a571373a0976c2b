#include "dqv/core/internal/crash/crashfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dqv/core/internal/fixedsize.h"
#include "dqv/platform/base/internal/module.h"

namespace dqv {
namespace {

using Path = FixedText<PATH_MAX>;

constexpr mode_t kOwnerOnly = 0600;

constinit Path programPath;

Descriptor CreateIn(std::string_view folder, std::string_view ending) {
  const std::string_view program = BaseName(programPath.View());
  const std::size_t dot = program.rfind('.');
  const bool keepsWholeName = dot == std::string_view::npos || program.substr(dot + 1) == ending;
  Path path = folder;
  path += "/";
  path += keepsWholeName ? program : program.substr(0, dot);
  path += ".";
  path += ending;

  // Never through a link, and never into a file that someone else prepared.
  unlink(path.Terminated());
  Descriptor file(open(path.Terminated(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly));
  if (file.IsOpen()) fchmod(file.Get(), kOwnerOnly);
  return file;
}

}  // namespace

void RememberProgramPath() { programPath = ExecutablePath().c_str(); }

void MakeRoomForFiles() {
  constexpr int kNeeded = 8;
  std::array<Descriptor, kNeeded> trial;
  for (Descriptor& descriptor : trial) descriptor = Descriptor(open("/", O_PATH | O_CLOEXEC));
  if (trial.back().IsOpen()) return;
  trial = {};
  close_range(STDERR_FILENO + 1, UINT_MAX, CLOSE_RANGE_UNSHARE);
}

Descriptor CreateCrashFile(std::string_view ending) {
  if (programPath.IsEmpty()) return {};
  const std::string_view program = programPath.View();
  if (Descriptor file = CreateIn(program.substr(0, program.rfind('/')), ending); file.IsOpen()) return file;
  const char* temporary = secure_getenv("TMPDIR");
  return CreateIn(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp", ending);
}

void WriteBytes(int file, const void* bytes, std::size_t size) {
  // A sanitizer's `write` would object to the guard bytes that it keeps between the variables of a stack.
  const auto* next = static_cast<const char*>(bytes);
  for (long count = 0; size > 0 && (count = TEMP_FAILURE_RETRY(syscall(SYS_write, file, next, size))) > 0;) {
    next += count;
    size -= count;
  }
}

}  // namespace dqv
