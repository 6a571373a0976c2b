/*
 * Builds a FAT image in a temporary folder and has a `fusefat` daemon mount it, in a mount
 * namespace that the calling thread moves into. A step that fails leaves its reason in `why_` and
 * ends the constructor without throwing. `daemon_` is set once the mount has been seen, so it
 * doubles as the mark of success. Destroy the object on a thread in that same namespace, since
 * `umount2` looks the path up there.
 */
#include "support/fusefolder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

namespace dqv::test {
namespace {

namespace fs = std::filesystem;

constexpr long kFuseMagic = 0x65735546;

/// Starts the program, with its output dropped. In the child the program dies with the thread that started it.
pid_t Start(std::vector<std::string> arguments) {
  const pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int nothing = open("/dev/null", O_RDWR);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  dup2(nothing, STDERR_FILENO);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

bool Run(std::vector<std::string> arguments) {
  const pid_t child = Start(std::move(arguments));
  int status = -1;
  // The test for a positive id matters when `fork` fails: `waitpid` with -1 would reap some other
  // child.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsFuse(const std::string& folder) {
  struct statfs system {};
  return statfs(folder.c_str(), &system) == 0 && system.f_type == kFuseMagic;
}

}  // namespace

FuseFolder::FuseFolder() {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    why_ = "/dev/fuse cannot be opened";
    return;
  }
  std::string root = fs::temp_directory_path() / "dqv-fuse-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) {
    why_ = "no folder for the image";
    return;
  }
  root_ = root;
  const std::string image = root_ + "/image";
  mounted_ = root_ + "/mounted";
  fs::create_directory(mounted_);
  constexpr off_t kImageSize = 64 << 20;
  const int made = open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  const bool isSized = made >= 0 && ftruncate(made, kImageSize) == 0;
  if (made >= 0) close(made);
  if (!isSized || !Run({"mkfs.vfat", "-n", "DQV", image})) {
    why_ = "mkfs.vfat (dosfstools) cannot make an image";
    return;
  }
  // Done before the daemon starts, so that the daemon inherits the private namespace and its mount
  // appears there.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why_ = "no mount namespace of our own";
    return;
  }
  const pid_t daemon = Start({"fusefat", "-f", "-o", "rw+", image, mounted_});
  // A bound for a daemon that neither mounts nor ends, not a measure of time.
  for (int look = 0; daemon > 0 && look < 2000; ++look) {
    if (IsFuse(mounted_)) {
      daemon_ = daemon;
      return;
    }
    // A daemon that has ended is reaped here, so the `kill` after the loop finds no process and
    // the second `waitpid` is skipped.
    if (waitpid(daemon, nullptr, WNOHANG) == daemon) break;
    // 2000 looks at 10 ms each give the daemon at least 20 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (daemon > 0 && kill(daemon, SIGKILL) == 0) waitpid(daemon, nullptr, 0);
  why_ = "fusefat cannot mount an image";
}

FuseFolder::~FuseFolder() {
  if (daemon_ > 0) {
    umount2(mounted_.c_str(), MNT_DETACH);
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
  std::error_code ignored;
  // Comes after the unmount, so that the removal does not walk into the FAT image.
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

}  // namespace dqv::test
