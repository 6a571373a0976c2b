/*
 * Traces elapsed milliseconds from `GetTickCount`; one reading both ends a lap and starts the
 * next, so no time is lost between laps.
 */
#include "dqv/core/ftesttime.h"

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/datetime.h"

namespace dqv {

void CFTestTime::Start() { start_ = lastLap_ = GetTickCount(); }

void CFTestTime::TraceTime(const CString& label) {
  const DWORD lapStart = std::exchange(lastLap_, GetTickCount());
  CFSystemApi::Trace("\nCFTestTime: %s: T = %dms ", label, lastLap_ - lapStart);
}

void CFTestTime::TraceAllTime(const CString& label) const {
  CFSystemApi::Trace("\nCFTestTime: %s: TAll = %dms ", label, GetTickCount() - start_);
}

}  // namespace dqv
