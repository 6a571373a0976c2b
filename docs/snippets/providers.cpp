#include <dqv/DQvPublicData.h>
#include <dqv/hub/provider.h>

#include <memory>

// Every operation fails until the maker's library is called here; the owner hears what the recorder reports.
class MakerDevice : public dqv::CProviderNetDevice {
 public:
  explicit MakerDevice(dqv::CHubListen& owner) : owner_(owner) {}
  int OpenNetDevice(dqv::NetDeviceInfo*) override { return 0; }
  int CloseNetDevice() override { return 0; }
  int GetDeviceInfo(int, void*, void*) override { return 0; }
  int GetConfig(int, int, const char*, int, int*) override { return 0; }
  int SetConfig(int, int, const char*, int) override { return 0; }
  int GetConfigState(int, int*, int*) override { return 0; }
  int ControlDevice(int, int, int) override { return 0; }
  int OpenTalk(int, int) override { return 0; }
  int CloseTalk() override { return 0; }

 private:
  dqv::CHubListen& owner_;
};

// snippet
// MakerDevice implements dqv::CProviderNetDevice through the maker's library.

class MakerFactory : public dqv::CProviderFactory {
  std::unique_ptr<dqv::CProviderNetDevice> CreateNetDevice(dqv::CHubListen& owner) override {
    return std::make_unique<MakerDevice>(owner);
  }
};

static MakerFactory factory;
// end of snippet

int main() {
  // snippet continues
  dqv::CDVRHub::SetProviderFactory(&factory);  // Before the recorder manager is built.
  // end of snippet
}
