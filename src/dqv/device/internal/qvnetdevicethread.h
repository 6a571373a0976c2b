#pragma once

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
  /// Stops the thread. One that has not ended within the bounded wait is let run on (`LetRunOn`) and ends alone.
  ~SQvNetDevice();

  CNetDevice& Device() const;
  /// Does not wait, so that many workers can end side by side.
  void AskToStop();

 private:
  bool AwaitEnd();

  std::shared_ptr<SQvNetDeviceThreadContext> context_;
  std::thread thread_;
};

}  // namespace dqv
