#pragma once

#include <vector>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/ui/messagequeue.h"

namespace dqv {

struct FileFilter {
  CString label;
  CStringArray patterns;  ///< Such as "*.avi"; case does not count.
};

struct ChooserRequest {
  bool wantsFolder = false;
  HWND owner = nullptr;
  CString title = {};
  CString initialFolder = {};
  std::vector<FileFilter> filters = {};
};

/// Lets the user pick a file or folder that exists. Empty when cancelled, and without a display. Any thread may call,
/// and its messages and timers are delivered meanwhile.
DQV_API CString ChoosePath(const ChooserRequest& request);

}  // namespace dqv
