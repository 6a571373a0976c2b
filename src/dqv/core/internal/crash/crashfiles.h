#pragma once

#include <string_view>

#include "dqv/platform/base/descriptor.h"

namespace dqv {

/// Called at load, since finding the path needs the heap.
void RememberProgramPath();

/// For a process that has used up its descriptors: the calling thread gives up its copies of the program's.
void MakeRoomForFiles();

/// A new file that is named after the program and that only the user can read: beside the program, or else in the
/// temporary folder. Not open when both refuse.
Descriptor CreateCrashFile(std::string_view ending);

/// Writes as much as the disk takes and the memory yields: an unreadable address is an error, not a crash.
void WriteBytes(int file, const void* bytes, std::size_t size);

/// What follows the last slash of a native path.
inline std::string_view BaseName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace dqv
