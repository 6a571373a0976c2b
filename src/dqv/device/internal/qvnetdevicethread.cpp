#include "dqv/device/internal/qvnetdevicethread.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "dqv/core/dataenvironment.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/device/internal/deviceintervals.h"
#include "dqv/platform/base/internal/event.h"
#include "dqv/platform/base/thread.h"
#include "dqv/platform/base/trace.h"
#include "dqv/web/internal/passwordcheck.h"

namespace dqv {

struct SQvNetDeviceThreadContext {
  CNetDevice device;
  NetDeviceInfo connection;
  CString id;
  CString serviceHost;
  std::chrono::milliseconds probeInterval = TheDeviceIntervals().probe;
  std::chrono::milliseconds retryInterval{};
  std::chrono::milliseconds openSpacing = TheDeviceIntervals().openSpacing;
  std::shared_ptr<EventPoster> events;
  HttpClient service;
  Event exit;
  Event ended;
};

namespace {

using Clock = std::chrono::steady_clock;
using Context = SQvNetDeviceThreadContext;

constexpr int kDefaultRetrySeconds = 30;
constexpr int kMostMissedProbes = 5;

void CopyDeviceConnectInfo(const SDataDeviceInfo& record, NetDeviceInfo& info) {
  info.id = record.sId;
  info.deviceType = record.nDevType;
  info.address = record.sIp;
  info.port = record.nPort;
  info.user = record.sUser;
  info.password = record.sKey;
  info.isForwarded = record.sServerIp.IsEmpty() ? 0 : 1;
  info.serverAddress = record.sServerIp;
  info.serverPort = record.nServerPort;
  info.webPort = record.nWebPort;
}

/// Asked after a failed open, since only the process can tell, whichever provider failed it.
bool HasNoDescriptorLeft() {
  const int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (spare >= 0) return close(spare), false;
  return errno == EMFILE || errno == ENFILE;
}

/// Once for the process, for opens and probes alike: a fleet that has outgrown its limit would otherwise say it for
/// every recorder, every time.
void TraceNoDescriptorLeft(const char* call, const CString& id) {
  static std::atomic<bool> isTraced = false;
  if (isTraced.exchange(true)) return;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  CFSystemApi::Trace("\nQv_NetDevice: no descriptor is left to %s %s (the limit is %d); it is tried again ", call, id,
                     static_cast<int>(limit.rlim_cur));
}

/// A probe that this process could not send asked the recorder nothing, so it must never count as a miss: a fleet
/// short of descriptors would otherwise be reported off line while every recorder answers.
/// A provider that cannot tell is asked nothing, and the process is looked at instead.
bool WasProbeSent(const Context& context, bool isToldUnsent, bool hasAnswered, int notSent) {
  if (hasAnswered) return true;
  if (isToldUnsent ? notSent != kProbeNotSent : !HasNoDescriptorLeft()) return true;
  TraceNoDescriptorLeft("probe", context.id);
  return false;
}

/// False when the worker was stopped first.
bool Connect(Context& context) {
  for (auto pause = context.retryInterval / 2; !context.exit.IsSet(); pause = context.retryInterval) {
    const auto earliestNext = Clock::now() + context.openSpacing;
    if (context.device.OpenNetDevice(&context.connection) != 0) return true;
    const bool isShort = HasNoDescriptorLeft();
    if (isShort) TraceNoDescriptorLeft("open", context.id);
    context.device.CloseNetDevice();
    // A refusal comes at once, so without any pause each absent recorder would take a whole processor.
    auto wait = std::max(pause, std::chrono::ceil<std::chrono::milliseconds>(earliestNext - Clock::now()));
    // A worker that found no descriptor must never try again sooner than a probe interval, whatever CheckOnline asks:
    // a fleet larger than its limit would otherwise keep the processors busy with opens that cannot succeed.
    if (isShort) wait = std::max(wait, context.probeInterval);
    context.exit.WaitFor(wait);
  }
  return false;
}

bool PassesPasswordCheck(Context& context) {
  return context.serviceHost.IsEmpty() || CheckTerminalPassword(context.serviceHost, context.id, context.service) != 0;
}

void Watch(Context& context) {
  bool isOnline = false;
  bool wasAccepted = false;
  int missedProbes = 0;
  const bool isToldUnsent = context.device.GetProviderSupport(kSupportProbeNotSent, 0) != 0;
  while (!context.exit.WaitFor(context.probeInterval)) {
    int notSent = 0;
    const bool hasAnswered =
        context.device.GetDeviceInfo(kInfoReachable, nullptr, isToldUnsent ? &notSent : nullptr) != 0;
    if (context.exit.IsSet()) return;
    if (!WasProbeSent(context, isToldUnsent, hasAnswered, notSent)) continue;
    missedProbes = hasAnswered || !isOnline ? 0 : missedProbes + 1;

    if (hasAnswered && !isOnline) {
      // The service is asked each time, but only its first answer can turn the recorder away.
      wasAccepted = PassesPasswordCheck(context) || wasAccepted;
      if (!wasAccepted || context.exit.IsSet()) return;
      isOnline = true;
      context.events->Post(SQvNetDeviceEvent::kOnline, context.id);
      CFSystemApi::Trace("\nQv_NetDevice: %s 上线 "_ansi, context.id);
    } else if (missedProbes > kMostMissedProbes) {
      isOnline = false;
      context.events->Post(SQvNetDeviceEvent::kOffline, context.id);
    }
  }
}

void DeviceThreadProc(Context& context) {
  DebugTrace("\n %s 线程启动"_ansi, context.id);
  if (Connect(context)) Watch(context);
  context.device.CloseNetDevice();
  DebugTrace("\n Qv_NetDevice: %s 线程退出\n"_ansi, context.id);
  context.ended.Set();
}

}  // namespace

SQvNetDevice::SQvNetDevice(const SDataDeviceInfo& record, const CString& serviceHost,
                           std::shared_ptr<EventPoster> events)
    : context_(std::make_shared<Context>()) {
  CopyDeviceConnectInfo(record, context_->connection);
  context_->id = record.sId;
  context_->serviceHost = serviceHost;
  context_->retryInterval = TheDeviceIntervals().retryUnit *
                            CDataEnvironment::GetData()->GetIniData("System", "CheckOnline", kDefaultRetrySeconds);
  context_->events = std::move(events);
  thread_ = StartThread([context = context_] { DeviceThreadProc(*context); });
}

SQvNetDevice::~SQvNetDevice() {
  if (thread_.joinable()) Stop(StopDeadline());
}

CNetDevice& SQvNetDevice::Device() const { return context_->device; }

void SQvNetDevice::AskToStop() {
  // The flag goes first, so that the worker does not take the close for an outage and open again.
  context_->exit.Set();
  context_->service.Cancel();
  context_->device.CloseNetDevice();
}

Clock::time_point SQvNetDevice::StopDeadline() {
  const bool isProgramExit = CDataEnvironment::GetData()->GetIsProgramExit() == 1;
  return Clock::now() + (isProgramExit ? TheDeviceIntervals().stopAtExit : TheDeviceIntervals().stop);
}

void SQvNetDevice::Stop(Clock::time_point deadline) {
  AskToStop();
  CFSystemApi::Trace("\nQv_Device: address=%d  结束线程 start "_ansi, this);
  if (AwaitEnd(deadline)) {
    thread_.join();
  } else {
    LetRunOn(std::move(thread_));
  }
  CFSystemApi::Trace("\nQv_Device: address=%d  结束线程 End "_ansi, this);
}

bool SQvNetDevice::AwaitEnd(Clock::time_point deadline) {
  constexpr std::chrono::milliseconds kCloseAgain(50);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // Past the deadline it only looks, so that the workers after the first that hangs cost no further wait.
    if (context_->ended.WaitFor(std::clamp(left, std::chrono::milliseconds(0), kCloseAgain))) return true;
    if (left <= kCloseAgain) return false;
    context_->device.CloseNetDevice();  // The worker may have been on its way into an open when the last close came.
  }
}

}  // namespace dqv
