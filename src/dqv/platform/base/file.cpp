#include "dqv/platform/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/path.h"

namespace dqv {

CFileException::CFileException(int error, const CString& path)
    : std::system_error(error, std::generic_category(), AnsiToUtf8(path).str()), m_strFileName(path) {}

CFileException::~CFileException() = default;

CFile::CFile(const CString& path) {
  if (!Open(path)) throw CFileException(errno, path);
}

BOOL CFile::Open(const CString& path) {
  Close();
  path_ = path;
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  Descriptor opened(TheFileCalls().open(ToNativePath(path).c_str(), O_RDONLY | O_NONBLOCK, 0));
  struct stat status {};
  if (!opened.IsOpen() || TheFileCalls().fstat(opened.Get(), &status) != 0) return FALSE;
  if (!S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return FALSE;
  }
  descriptor_ = std::move(opened);
  return TRUE;
}

std::uint64_t CFile::GetLength() const {
  struct stat status {};
  if (TheFileCalls().fstat(descriptor_.Get(), &status) != 0) throw CFileException(errno, path_);
  return static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t CFile::GetPosition() const {
  const off_t position = TheFileCalls().lseek(descriptor_.Get(), 0, SEEK_CUR);
  if (position < 0) throw CFileException(errno, path_);
  return static_cast<std::uint64_t>(position);
}

std::size_t CFile::Read(void* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = TheFileCalls().read(descriptor_.Get(), static_cast<char*>(buffer) + done, size - done);
    if (count == 0) break;
    if (count < 0 && errno != EINTR) throw CFileException(errno, path_);
    if (count > 0) done += static_cast<std::size_t>(count);
  }
  return done;
}

std::string CFile::ReadToEnd() {
  // The length is only a hint: the file may grow, and those in /proc claim to be empty.
  constexpr std::size_t kSlack = 4096;
  std::string bytes;
  for (std::size_t room = GetLength() + kSlack;; room = bytes.size()) {
    const std::size_t start = bytes.size();
    if (start + room > INT_MAX) throw CFileException(EFBIG, path_);
    bytes.resize(start + room);
    const std::size_t count = Read(&bytes[start], room);
    bytes.resize(start + count);
    if (count < room) return bytes;
  }
}

std::optional<std::string> ReadWholeFile(const CString& path) {
  CFile file;
  if (!file.Open(path)) return std::nullopt;
  try {
    return file.ReadToEnd();
  } catch (const CFileException& error) {
    errno = error.code().value();
    return std::nullopt;
  }
}

}  // namespace dqv
