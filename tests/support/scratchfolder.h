#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv::test {

/// A new temporary folder, removed with its content. Names are native: UTF-8 with slashes. Reads and writes bypass the
/// library, so they can check it.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  /// As the library takes it. Without a name it is the folder, ending in a backslash.
  CString Path(const std::string& name = "") const;
  std::string Native(const std::string& name = "") const { return root_ / name; }

  /// Creates missing folders, and returns `Path(name)`.
  CString Write(const std::string& name, std::string_view bytes) const;
  /// Throws when the file is missing.
  std::string Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  /// Everything below `name`, sorted, relative to it; folders end in a slash.
  std::vector<std::string> List(const std::string& name = "") const;

 private:
  std::filesystem::path root_;
};

}  // namespace dqv::test
