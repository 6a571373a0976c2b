#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

#include "dqv/platform/base/descriptor.h"

namespace dqv::test {

struct ProcessResult {
  int status = -1;     ///< The exit status, or 128 plus the signal that ended the process.
  std::string output;  ///< Standard output and standard error.
};

/// A program started without a shell and found through PATH. It is killed with this object or the thread that made it.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& command, const std::string& folder = "");
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Id() const { return id_; }
  void Signal(int signal) const;

  /// The next line of its output, without the line end; empty once the output has ended.
  std::string ReadLine();
  /// Reads the rest of the output and waits for the end.
  ProcessResult Wait();

 private:
  pid_t id_ = -1;
  Descriptor output_;
};

inline ProcessResult RunProcess(const std::vector<std::string>& command, const std::string& folder = "") {
  return ChildProcess(command, folder).Wait();
}

}  // namespace dqv::test
