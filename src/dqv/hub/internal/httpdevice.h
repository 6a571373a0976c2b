#pragma once

#include "dqv/hub/internal/recorderlink.h"
#include "dqv/hub/internal/task.h"
#include "dqv/hub/provider.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {

/// The built-in provider's recorder. The text of a configuration or update call names a file.
class HttpDevice final : public CProviderNetDevice {
 public:
  /// Null unless the device is of this kind and open. The link may outlive the device.
  static std::shared_ptr<RecorderLink> LinkOf(CProviderNetDevice* device);

  ~HttpDevice() override { CloseNetDevice(); }

  int OpenNetDevice(NetDeviceInfo* info) override;
  int CloseNetDevice() override;
  DWORD GetProviderSupport(int first, int second) override;
  /// `output` may point to an int, for `kProbeNotSent`.
  int GetDeviceInfo(int type, void* input, void* output) override;
  int GetConfig(int type, int channel, const char* file, int length, int* returned) override;
  int SetConfig(int type, int channel, const char* file, int length) override;
  int GetConfigState(int type, int* state, int* percent) override;
  int ControlDevice(int code, int first, int second) override;
  int OpenTalk(int first, int second) override;
  int CloseTalk() override;

 private:
  std::shared_ptr<RecorderLink> OpenLink();
  bool Post(std::string_view operation, const QueryValues& values = {}, std::string body = {});
  bool StartUpdate(const CString& file);
  bool StopUpdate();

  Mutex mutex_;  ///< Never held while waiting for the network.
  /// Set as soon as an open begins, so that a close can end it.
  std::shared_ptr<RecorderLink> link_ GUARDED_BY(mutex_);
  bool isOpen_ GUARDED_BY(mutex_) = false;
  std::unique_ptr<Task> update_ GUARDED_BY(mutex_);
};

}  // namespace dqv
