#include "dqv/web/fappwebinfo.h"

#include "dqv/platform/base/internal/event.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/thread.h"
#include "dqv/platform/net/internal/http.h"
#include "dqv/web/internal/osname.h"
#include "dqv/web/internal/webintervals.h"
#include "dqv/web/internal/webrequest.h"

namespace dqv {
namespace {

constexpr std::size_t kLongestHost = 255;
constexpr std::size_t kLongestValue = 1023;

/// Each text is ready to stand in a URL.
struct Usage {
  CString host;
  CString appKey;
  CString deviceId;
  CString appVersion;
};

CString Metrics(const CString& appVersion) {
  const OsVersion system = RunningOsVersion();
  return Formatted(
      R"(metrics= {"_os": "%s","_os_version": "%s","_device": "","_resolution": "","_carrier": "","_app_version": "%s"})",
      JsonQueryValue(Utf8ToAnsi(Utf8View(GetOsName(system)))),
      JsonQueryValue(Utf8ToAnsi(Utf8View(GetOsEdition(system)))), appVersion);
}

}  // namespace

struct UsagePeriod {
  Event stop;
  Event isEnding;      ///< Raised by the worker once only the end report is left.
  HttpClient reports;  ///< Of all but the end report, so that a stop can cancel the one under way.
};

namespace {

void AppWebSessionThread(const Usage& usage, UsagePeriod& period) {
  const auto report = [&](const CString& url) { Fetch(url, period.reports, TheWebIntervals().page); };
  report(Formatted("http://%s/i?app_key=%s&device_id=%s&sdk_version=&begin_session=1&%s", usage.host, usage.appKey,
                   usage.deviceId, Metrics(usage.appVersion)));
  // The two blanks are part of the form.
  const CString later = Formatted("http://%s/i?app_key=%s &device_id=%s &", usage.host, usage.appKey, usage.deviceId);
  while (!period.stop.WaitFor(TheWebIntervals().usageReport)) report(later + "session_duration=30");
  period.isEnding.Set();
  HttpClient last;
  Fetch(later + "end_session=1", last, TheWebIntervals().usageEnd);
}

}  // namespace

CFAppWebInfo::CFAppWebInfo() = default;

CFAppWebInfo::~CFAppWebInfo() { Delete(); }

void CFAppWebInfo::Init(const CString& host, const CString& appKey, const CString& deviceId,
                        const SFAppWebInfoEx* extra) {
  Delete();
  try {
    const Usage usage{CutToSize(host, kLongestHost), QueryValue(CutToSize(appKey, kLongestValue)),
                      QueryValue(CutToSize(deviceId, kLongestValue)),
                      extra != nullptr ? JsonQueryValue(CutToSize(extra->appVersion, kLongestValue)) : CString()};
    period_ = std::make_unique<UsagePeriod>();
    worker_ = StartThread([usage, &period = *period_] { AppWebSessionThread(usage, period); });
  } catch (const std::exception&) {
    // Short of a thread or of memory: the program does not depend on being counted.
  }
}

void CFAppWebInfo::Delete() {
  if (!worker_.joinable()) return;
  period_->stop.Set();
  if (!period_->isEnding.WaitFor(TheWebIntervals().usageStop)) period_->reports.Cancel();
  worker_.join();
}

}  // namespace dqv
