#include "support/ramfolder.h"

#include <sched.h>
#include <sys/mount.h>

namespace dqv::test {

namespace {

// A mount made in a namespace whose mounts are still shared with the parent's would show in the parent's too.
bool EnterOwnMountNamespace() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

RamFolder::RamFolder(const std::string& folder) {
  if (!EnterOwnMountNamespace() || mount("dqv-test", folder.c_str(), "ramfs", 0, nullptr) != 0) {
    return;
  }
  folder_ = folder;
}

RamFolder::~RamFolder() {
  if (IsMounted()) umount2(folder_.c_str(), MNT_DETACH);
}

BoundFolder::BoundFolder(const std::string& from, const std::string& onto) {
  if (!EnterOwnMountNamespace() || mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
  folder_ = onto;
}

BoundFolder::~BoundFolder() {
  if (IsMounted()) umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace dqv::test
