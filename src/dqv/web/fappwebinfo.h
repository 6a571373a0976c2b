#pragma once

#include <memory>
#include <thread>

#include "dqv/platform/base/cstring.h"

namespace dqv {

struct UsagePeriod;

struct SFAppWebInfoEx {
  DWORD reserved[3] = {};
  CString appVersion;
};

/// Tells an analytics collector how long the program is in use: when that begins, every 30 seconds, and when it ends.
/// Nothing is sent before `Init`, and a request that fails is dropped. Belongs to one thread, which a collector that
/// stalls holds up for three seconds at the most when the reporting stops.
class DQV_API CFAppWebInfo {
 public:
  CFAppWebInfo();
  ~CFAppWebInfo();

  /// Begins a period of reporting on a thread of its own, after ending an earlier one as `Delete` does. `host` may have
  /// a port and is cut to 255 bytes, the other texts to 1,023. `extra` may be null.
  void Init(const CString& host, const CString& appKey, const CString& deviceId, const SFAppWebInfoEx* extra);
  /// Reports the end and waits for the reporting thread: a request under way has a second to end before it is
  /// cancelled, and the end report two seconds in all. The destructor does the same.
  void Delete();

 private:
  std::unique_ptr<UsagePeriod> period_;  ///< Shared with the worker, which ends before it is replaced.
  std::thread worker_;
};

}  // namespace dqv
