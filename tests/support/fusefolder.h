#pragma once

#include <sys/types.h>

#include <string>

namespace dqv::test {

/// A new FAT image mounted through a FUSE daemon: a file system with no nameless files, no rename flags, no hard links
/// and no permissions, on which `fchmod` and `fchown` are not even implemented. As `RamFolder`, it is mounted in a
/// mount namespace that the calling thread enters for good, so no other process sees it, and it goes with the process
/// however that ends.
class FuseFolder {
 public:
  FuseFolder();
  FuseFolder(const FuseFolder&) = delete;
  FuseFolder& operator=(const FuseFolder&) = delete;
  /// Unmounts it and ends its daemon.
  ~FuseFolder();

  bool IsMounted() const { return daemon_ > 0; }
  /// Why it is not mounted.
  const std::string& Why() const { return why_; }
  /// The mounted folder, native.
  const std::string& Native() const { return mounted_; }

 private:
  std::string root_;  ///< Holds the image and the mount point.
  std::string mounted_;
  std::string why_;
  pid_t daemon_ = 0;
};

}  // namespace dqv::test
