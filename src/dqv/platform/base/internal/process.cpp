#include "dqv/platform/base/internal/process.h"

#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "dqv/platform/base/descriptor.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/thread.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t";

/// Removes the word from the front of `rest`.
CString TakeWord(std::string_view& rest) {
  CString word;
  for (bool isQuoted = false; !rest.empty() && (isQuoted || kBlanks.find(rest[0]) == std::string_view::npos);) {
    const std::size_t backslashes = std::min(rest.find_first_not_of('\\'), rest.size());
    if (!rest.substr(backslashes).starts_with('"')) {
      const std::size_t size = backslashes > 0 ? backslashes : CharSize(rest, 0);
      word += rest.substr(0, size);
      rest.remove_prefix(size);
      continue;
    }
    word += rest.substr(0, backslashes / 2);
    rest.remove_prefix(backslashes + 1);
    if (backslashes % 2 == 1) {
      word += '"';
    } else if (isQuoted && rest.starts_with('"')) {
      word += '"';
      rest.remove_prefix(1);
    } else {
      isQuoted = !isQuoted;
    }
  }
  return word;
}

/// -1 when the program could not be started.
pid_t Spawn(const std::vector<std::string>& command, const std::string& folder) {
  std::vector<char*> arguments(command.size() + 1);
  std::ranges::transform(command, arguments.begin(), [](const auto& word) { return const_cast<char*>(word.c_str()); });

  // What the client blocks or ignores is not the new program's business.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  pid_t id = -1;
  const bool started = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                       (folder.empty() || posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0) &&
                       posix_spawnp(&id, arguments[0], &actions, &attributes, arguments.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return started ? id : -1;
}

int WaitFor(pid_t id) {
  int status = 0;  // Stays so in a client that reaps every child itself.
  TEMP_FAILURE_RETRY(waitpid(id, &status, 0));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Reaps every program that `StartProgram` started, on one thread, which waits on a descriptor of each program. The
/// process's one reaper owns that thread and joins it when the process ends; a program still running then is reaped
/// by the system. The child of a fork starts with a reaper of its own, without a thread or programs.
class Reaper {
 public:
  static Reaper& Instance() {
    static Reaper reaper;
    return reaper;
  }

  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;
  ~Reaper() {
    forkable = nullptr;
    std::thread thread;
    {
      const MutexLock lock(mutex_);
      isStopping_ = true;
      thread = std::move(thread_);
    }
    Wake();
    if (thread.joinable()) thread.join();
  }

  /// Before a program is started, so that none is started that nobody would reap. Throws `std::system_error` when
  /// there is no thread to be had.
  void Prepare() {
    const MutexLock lock(mutex_);
    // Without its wake-up descriptor it could never be stopped, and `Watch` gives every program a thread of its own.
    if (!thread_.joinable() && wake_.IsOpen()) thread_ = StartThread([this] { Run(); });
  }

  /// Takes the promise when the program can be watched; else the caller must reap it.
  bool Watch(pid_t id, std::promise<int>& ended) {
    Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, id, 0)));
    if (!process.IsOpen() || !wake_.IsOpen()) return false;
    {
      const MutexLock lock(mutex_);
      entries_.push_back({id, std::move(process), std::move(ended)});
    }
    Wake();
    return true;
  }

 private:
  struct Entry {
    pid_t id;
    Descriptor process;
    std::promise<int> ended;
  };

  Reaper() {
    forkable = this;
    pthread_atfork(LockForFork, UnlockAfterFork, StartAfreshInForkChild);
  }

  // The mutex is held only for moments, and never while another lock is taken that a fork waits for.
  static void LockForFork() NO_THREAD_SAFETY_ANALYSIS {
    if (Reaper* reaper = forkable) reaper->mutex_.Lock();
  }
  static void UnlockAfterFork() NO_THREAD_SAFETY_ANALYSIS {
    if (Reaper* reaper = forkable) reaper->mutex_.Unlock();
  }
  /// The thread and the programs are the parent's: the child can neither join the one nor wait for the others. The
  /// descriptor is shared with the parent, whose thread a wake-up would reach.
  static void StartAfreshInForkChild() NO_THREAD_SAFETY_ANALYSIS {
    Reaper* reaper = forkable;
    if (reaper == nullptr) return;
    std::construct_at(&reaper->thread_);
    reaper->entries_.clear();
    reaper->isStopping_ = false;
    reaper->wake_ = Descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    reaper->mutex_.Unlock();
  }

  void Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_.Get(), &one, sizeof one);
  }

  void Run() {
    std::vector<pollfd> watched;
    for (;;) {
      {
        const MutexLock lock(mutex_);
        if (isStopping_) return;
        watched.assign(1, {wake_.Get(), POLLIN, 0});
        for (const Entry& entry : entries_) watched.push_back({entry.process.Get(), POLLIN, 0});
      }
      // Only this thread removes entries, so the descriptors stay open while it waits.
      if (poll(watched.data(), watched.size(), -1) < 0) continue;
      if (watched[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake_.Get(), &count, sizeof count);
      }
      const MutexLock lock(mutex_);
      for (std::size_t at = 1; at < watched.size(); ++at) {
        if (watched[at].revents != 0) Reap(watched[at].fd);
      }
    }
  }

  /// The program has ended, so waiting for it takes no time.
  void Reap(int process) REQUIRES(mutex_) {
    const auto found = std::ranges::find(entries_, process, [](const Entry& entry) { return entry.process.Get(); });
    if (found == entries_.end()) return;
    found->ended.set_value(WaitFor(found->id));
    entries_.erase(found);
  }

  // Read by the fork steps in whichever thread forks.
  static inline constinit std::atomic<Reaper*> forkable = nullptr;

  // Replaced only in the child of a fork, before it has a thread that could read it.
  Descriptor wake_{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  Mutex mutex_;
  std::vector<Entry> entries_ GUARDED_BY(mutex_);
  bool isStopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_ GUARDED_BY(mutex_);
};

/// The name under which the program was started. The kernel keeps only its first 15 bytes; the rest is in the first
/// word of the command line, or in the second or third when an interpreter and its option come before it.
std::string StartedName(const std::string& process) {
  constexpr std::size_t kLongestKept = 15;
  const std::string commandLine = ReadWholeFile(process + "/cmdline").value_or("");
  std::string kept(Trimmed(ReadWholeFile(process + "/comm").value_or("")));
  if (commandLine.empty()) return {};  // A zombie, or a thread of the kernel.
  if (kept.size() < kLongestKept) return kept;
  for (std::size_t index = 0; index < 3; ++index) {
    std::string name = fs::path(FieldAt(commandLine, '\0', index)).filename();
    if (name.starts_with(kept)) return name;
  }
  return {};
}

}  // namespace

std::vector<CString> SplitCommandLine(std::string_view commandLine) {
  std::vector<CString> words;
  for (std::size_t start = 0; (start = commandLine.find_first_not_of(kBlanks)) != std::string_view::npos;) {
    commandLine.remove_prefix(start);
    words.push_back(TakeWord(commandLine));
  }
  return words;
}

std::future<int> StartProgram(const std::vector<std::string>& command, const std::string& nativeFolder) try {
  if (command.empty()) return {};
  Reaper& reaper = Reaper::Instance();
  reaper.Prepare();
  const pid_t id = Spawn(command, nativeFolder);
  if (id <= 0) return {};
  std::promise<int> ended;
  std::future<int> status = ended.get_future();
  if (!reaper.Watch(id, ended)) {
    // Without a descriptor for the program, a thread of its own waits; it is counted, so unloading can wait for it.
    LetRunOn(StartThread([id, ended = std::move(ended)]() mutable { ended.set_value(WaitFor(id)); }));
  }
  return status;
} catch (const std::system_error&) {
  return {};
}

std::optional<std::vector<pid_t>> FindProcesses(const CString& executableName) {
  const auto isWanted = [&](const std::string& name) {
    return !name.empty() && EqualsNoCase(FromNativePath(Utf8View(name)), executableName);
  };
  std::optional<std::vector<pid_t>> found;
  std::error_code error;
  for (fs::directory_iterator at("/proc", error), end; !error && at != end; at.increment(error)) {
    const std::string number = at->path().filename();
    if (!IsDigits(number)) continue;
    if (!found) found.emplace();
    if (isWanted(fs::path(ExecutablePath(number).str()).filename()) || isWanted(StartedName(at->path()))) {
      found->push_back(ToInt(number));
    }
  }
  return found;
}

}  // namespace dqv
