#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/descriptor.h"

namespace dqv {

/// A file could not be opened, read or written; `code()` holds the system's reason. Thrown by value.
class DQV_API CFileException : public std::system_error {
 public:
  CFileException(int error, const CString& path);
  /// Defined out of line, so that only this library has the class's type information.
  ~CFileException() override;

  CString m_strFileName;
};

/// A regular file opened for reading. Files are written through `FileReplacement`.
class DQV_API CFile {
 public:
  CFile() = default;
  /// Throws `CFileException` when the file cannot be opened.
  explicit CFile(const CString& path);

  /// FALSE, with `errno` set, for a missing or unreadable file and for a folder, device or pipe.
  BOOL Open(const CString& path);
  void Close() { descriptor_ = {}; }

  /// These throw `CFileException`. `Read` gives fewer bytes than asked for only at the end of the file.
  std::uint64_t GetLength() const;
  /// The number of bytes read so far.
  std::uint64_t GetPosition() const;
  std::size_t Read(void* buffer, std::size_t size);
  std::string ReadToEnd();

 private:
  CString path_;
  Descriptor descriptor_;
};

/// The file's bytes; nothing when it is missing or cannot be read, and then `errno` tells which (ENOENT when missing).
DQV_API std::optional<std::string> ReadWholeFile(const CString& path);

}  // namespace dqv
