#include "dqv/platform/base/internal/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/module.h"
#include "dqv/platform/base/internal/text.h"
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
  // The thread comes first, so that no program is started that nobody would reap. It lives as long as the program,
  // which may outlive the client, and runs only code of this library, which is never unloaded: so it is neither joined
  // nor counted among the threads that unloading waits for.
  std::promise<pid_t> started;
  std::promise<int> ended;
  std::future<int> status = ended.get_future();
  StartThread([spawned = started.get_future(), ended = std::move(ended)]() mutable {
    if (const pid_t id = spawned.get(); id > 0) ended.set_value(WaitFor(id));
  }).detach();
  const pid_t id = Spawn(command, nativeFolder);
  started.set_value(id);
  return id > 0 ? std::move(status) : std::future<int>();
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
