/*
 * Replaces the network devices that the hub would create with gMock objects, so that a test
 * decides what a device answers. Constructing ScriptedDevices registers it as the factory;
 * CreateNetDevice then builds a mock and runs the script on it before the hub receives it.
 * Destruction unregisters the factory.
 */
#pragma once

#include <functional>

#include "dqv/hub/dvrhub.h"
#include "testing.h"

namespace dqv::test {

struct ScriptedDevice : CProviderNetDevice {
  // Turns destruction into a mock call, so that a script can expect it and order it against
  // CloseNetDevice.
  ~ScriptedDevice() override { Destroyed(); }
  MOCK_METHOD(void, Destroyed, ());
  MOCK_METHOD(int, OpenNetDevice, (NetDeviceInfo*), (override));
  MOCK_METHOD(int, CloseNetDevice, (), (override));
  MOCK_METHOD(int, GetDeviceInfo, (int, void*, void*), (override));
  MOCK_METHOD(int, GetConfig, (int, int, const char*, int, int*), (override));
  MOCK_METHOD(int, SetConfig, (int, int, const char*, int), (override));
  MOCK_METHOD(int, GetConfigState, (int, int*, int*), (override));
  MOCK_METHOD(int, ControlDevice, (int, int, int), (override));
  MOCK_METHOD(int, OpenTalk, (int, int), (override));
  MOCK_METHOD(int, CloseTalk, (), (override));
};

/// While it lives, each new device is a mock that the script prepares. Calls that it leaves out answer 0.
class ScriptedDevices : CProviderFactory {
 public:
  explicit ScriptedDevices(std::function<void(ScriptedDevice&)> script) : script_(std::move(script)) {
    CDVRHub::SetProviderFactory(this);
  }
  ~ScriptedDevices() override { CDVRHub::SetProviderFactory(nullptr); }

 private:
  std::unique_ptr<CProviderNetDevice> CreateNetDevice(CHubListen&) override {
    auto device = std::make_unique<testing::NiceMock<ScriptedDevice>>();
    script_(*device);
    return device;
  }

  std::function<void(ScriptedDevice&)> script_;
};

}  // namespace dqv::test
