#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "dqv/device/internal/eventposter.h"
#include "dqv/hub/dvrhub.h"

namespace dqv {

struct SQvNetDeviceThreadContext;

/// One managed recorder: its device, and the thread that opens and watches it. The two share a context, so whichever
/// ends last frees the device.
class SQvNetDevice {
 public:
  /// Starts the thread, or throws `std::system_error`. An empty `serviceHost` means no password check.
  SQvNetDevice(const SDataDeviceInfo& record, const CString& serviceHost, std::shared_ptr<EventPoster> events);
  /// Stops the thread, unless `Stop` did, within one bounded wait of its own.
  ~SQvNetDevice();

  CNetDevice& Device() const;
  /// Does not wait, so that many workers can end side by side.
  void AskToStop();
  /// The end of the bounded wait for workers that are asked to stop now: 5 seconds, or 3 while the program exits.
  static std::chrono::steady_clock::time_point StopDeadline();
  /// Asks the thread to stop and waits for it until `deadline`. One that has not ended by then is let run on
  /// (`LetRunOn`) and ends alone. Many workers given the same deadline are awaited together.
  void Stop(std::chrono::steady_clock::time_point deadline);

 private:
  bool AwaitEnd(std::chrono::steady_clock::time_point deadline);

  std::shared_ptr<SQvNetDeviceThreadContext> context_;
  std::thread thread_;
};

}  // namespace dqv
