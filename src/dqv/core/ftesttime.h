#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// A stopwatch that writes milliseconds to the trace. It runs from construction.
class DQV_API CFTestTime {
 public:
  CFTestTime() { Start(); }

  void Start();
  /// The time since the last lap, which this call ends.
  void TraceTime(const CString& label);
  /// The time since the start.
  void TraceAllTime(const CString& label) const;

 private:
  DWORD start_ = 0;
  DWORD lastLap_ = 0;
};

}  // namespace dqv
