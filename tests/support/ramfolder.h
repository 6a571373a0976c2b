#pragma once

#include <string>

namespace dqv::test {

/// A ramfs on a folder, for tests of a file system that keeps no extended attributes, as vfat, exFAT and NFSv3 keep
/// none. It is mounted in a mount namespace that the calling thread enters for good, and that the threads it starts
/// afterwards share: no other process sees it. Mounting needs root; `IsMounted` tells whether it was had.
class RamFolder {
 public:
  /// The folder must exist and be empty.
  explicit RamFolder(const std::string& folder);
  RamFolder(const RamFolder&) = delete;
  RamFolder& operator=(const RamFolder&) = delete;
  /// Unmounts it, and so drops what it holds.
  ~RamFolder();

  bool IsMounted() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

/// `from` bound onto `onto` in a mount namespace of the calling thread's, as `RamFolder`'s. Needs root.
class BoundFolder {
 public:
  BoundFolder(const std::string& from, const std::string& onto);
  BoundFolder(const BoundFolder&) = delete;
  BoundFolder& operator=(const BoundFolder&) = delete;
  ~BoundFolder();

  bool IsMounted() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

}  // namespace dqv::test
