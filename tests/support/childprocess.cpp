/*
 * Runs a command with its standard output and error joined into one pipe that the parent reads.
 * `ReadLine` takes bytes from that pipe and `Wait` drains what is left, so lines already read are
 * absent from the `ProcessResult`. `id_` stays positive until the child is reaped by `Wait`, then
 * turns -1, which tells the destructor that there is nothing to kill.
 */
#include "support/childprocess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <array>
#include <system_error>

namespace dqv::test {

ChildProcess::ChildProcess(const std::vector<std::string>& command, const std::string& folder) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  output_ = Descriptor(ends[0]);
  const Descriptor writeEnd(ends[1]);

  id_ = fork();
  if (id_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (id_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // `dup2` leaves close-on-exec off on its copies, so the program keeps the pipe as its output
    // while the original ends close.
    dup2(writeEnd.Get(), STDOUT_FILENO);
    dup2(writeEnd.Get(), STDERR_FILENO);
    if (folder.empty() || chdir(folder.c_str()) == 0) execvp(arguments[0], arguments.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (id_ < 0) return;
  Signal(SIGKILL);
  waitpid(id_, nullptr, 0);
}

void ChildProcess::Signal(int signal) const {
  if (id_ > 0) kill(id_, signal);
}

std::string ChildProcess::ReadLine() {
  std::string line;
  for (char byte = 0; TEMP_FAILURE_RETRY(read(output_.Get(), &byte, 1)) == 1 && byte != '\n';) line += byte;
  return line;
}

ProcessResult ChildProcess::Wait() {
  ProcessResult result;
  if (id_ < 0) return result;
  std::array<char, 4096> buffer{};
  // Draining comes before `waitpid`, since a child blocked on a full pipe would never exit.
  for (ssize_t count = 0; (count = TEMP_FAILURE_RETRY(read(output_.Get(), buffer.data(), buffer.size()))) > 0;) {
    result.output.append(buffer.data(), static_cast<std::size_t>(count));
  }
  int status = 0;
  waitpid(std::exchange(id_, -1), &status, 0);
  // A child ended by SIGKILL (9) gives 137; a command that could not be executed gives 127.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace dqv::test
