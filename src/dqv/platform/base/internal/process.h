#pragma once

#include <sys/types.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

// Any thread may call these.

/// Cuts at blanks and tabs outside double quotes, which are dropped. Backslashes count only before a quote: each pair
/// gives one, and an odd one makes the quote a character. So do two quotes in a row inside quotes.
DQV_API std::vector<CString> SplitCommandLine(std::string_view commandLine);

/// Starts `command[0]`, a native path or a name to look for in PATH, without a shell and with no descriptor of ours but
/// the standard three. The result holds no state when that fails. Otherwise it becomes the exit status, or -1 for a
/// program that was killed; the program leaves no zombie, whether or not the result is awaited.
DQV_API std::future<int> StartProgram(const std::vector<std::string>& command, const std::string& nativeFolder = {});

/// The running processes whose executable has this whole file name, in any case; that of a link or script through which
/// it was started counts too. Nothing when the processes cannot be listed.
DQV_API std::optional<std::vector<pid_t>> FindProcesses(const CString& executableName);

}  // namespace dqv
