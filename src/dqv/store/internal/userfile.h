#pragma once

#include "dqv/core/dataenvironment.h"

namespace dqv {

inline constexpr const char* kGroupFile = "channelGroup.ini";

/// A file of the user's folder. Before a log-in there is no such folder and the path is empty, which names nothing; the
/// bare name would put the file wherever the program was started.
inline CString UserFile(const char* name) {
  const CString folder = CDataEnvironment::GetData()->GetPathUser();
  return folder.IsEmpty() ? folder : folder + name;
}

}  // namespace dqv
