#include <future>

#include "dqv/hub/dvrhub.h"
#include "dqv/hub/internal/hubintervals.h"
#include "support/eventually.h"
#include "support/keptpeer.h"
#include "support/scriptedpeer.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

using test::Eventually;

class BuiltInDevice : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device.OpenNetDevice(&info)); }
  void TearDown() override { TheHubIntervals() = {}; }

  int Probe() { return device.GetDeviceInfo(kInfoReachable, nullptr, nullptr); }
  std::pair<int, int> UpdateState() {
    std::pair<int, int> state;
    EXPECT_TRUE(device.GetConfigState(kConfigUpdate, &state.first, &state.second));
    return state;
  }

  const std::string id = "车 1&/..";
  test::ScratchFolder scratch;
  test::Simulator simulator;
  NetDeviceInfo info = simulator.AddRecorder(id);
  CNetDevice device;
};

TEST_F(BuiltInDevice, OpensOnlyWithTheRightLoginAtTheRightAddress) {
  const auto opens = [&](const std::function<void(NetDeviceInfo&)>& change) {
    NetDeviceInfo changed = info;
    change(changed);
    const int isOpen = device.OpenNetDevice(&changed);
    EXPECT_EQ(Probe(), isOpen);
    return isOpen;
  };
  EXPECT_FALSE(opens([](auto& i) { i.password = "wrong"; }));
  EXPECT_FALSE(opens([](auto& i) { i.id = "unknown"; }));
  EXPECT_FALSE(opens([](auto& i) { i.port = test::kClosedPort; }));
  EXPECT_FALSE(opens([](auto& i) { i.port = -1; }));
  EXPECT_FALSE(opens([](auto& i) { i.address = Formatted("127.0.0.1:%d/control/journal?", i.port); }));
  EXPECT_TRUE(opens([](auto& i) { i.address += ";A0123;B77"; }));
  EXPECT_TRUE(opens([](auto& i) {
    i.isForwarded = 1;
    i.serverAddress = std::exchange(i.address, "");
    i.serverPort = std::exchange(i.port, test::kClosedPort);
  }));
  EXPECT_FALSE(device.OpenNetDevice(nullptr));
}

TEST_F(BuiltInDevice, SilentSlowAndCutOffPeersFailInTime) {
  TheHubIntervals().call = {200ms, 400ms};
  const test::ScriptedPeer silent;
  const test::ScriptedPeer slow({test::ScriptedPeer::Reply(200, std::string(100'000, 'x'))}, 1ms);
  const test::ScriptedPeer cutOff({"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf"});
  for (const test::ScriptedPeer* peer : {&silent, &slow, &cutOff}) {
    info.port = peer->Port();
    EXPECT_FALSE(device.OpenNetDevice(&info));
  }
}

TEST_F(BuiltInDevice, ClosingEndsEveryBlockedCall) {
  TheHubIntervals().call = {1h, 1h};
  simulator.Set(id, {{"silent", "1"}});
  CNetDevice opening;
  std::future<int> calls[] = {
      std::async([&] { return Probe(); }),
      std::async([&] { return device.ControlDevice(kControlRestart, 0, 0); }),
      std::async([&] { return opening.OpenNetDevice(&info); }),
  };
  EXPECT_TRUE(Eventually([&] { return simulator.Requests().size() == 4; }));
  device.CloseNetDevice();
  opening.CloseNetDevice();
  for (std::future<int>& call : calls) EXPECT_EQ(call.get(), 0);

  simulator.Set(id, {{"silent", "0"}});
  EXPECT_FALSE(Probe());
  EXPECT_TRUE(device.OpenNetDevice(&info) && Probe());
}

TEST_F(BuiltInDevice, ConfigurationTravelsBetweenFileAndRecorder) {
  const std::string settings = "rate=25\r\n\0\xFF"s;
  EXPECT_TRUE(device.SetConfig(DCFG_ALL, 0, scratch.Write("out.cfg", settings), 0));
  EXPECT_EQ(simulator.Get(id, "config.all"), settings);
  EXPECT_FALSE(device.SetConfig(DCFG_ALL, 0, scratch.Path("missing.cfg"), 0));
  EXPECT_FALSE(device.SetConfig(DCFG_ALL, 0, nullptr, 0));

  simulator.Set(id, {{"config.device", "name=front"}});
  EXPECT_TRUE(device.GetConfig(DCFG_DEVICE, 0, scratch.Path("in.cfg"), 0, nullptr));
  EXPECT_FALSE(device.GetConfig(DCFG_DEVICE, 0, scratch.Path("missing/in.cfg"), 0, nullptr));
  simulator.Set(id, {{"password", "changed"}});
  EXPECT_FALSE(device.GetConfig(DCFG_ALL, 0, scratch.Path("in.cfg"), 0, nullptr));
  EXPECT_EQ(scratch.Read("in.cfg"), "name=front");
}

TEST_F(BuiltInDevice, CommandsReachTheRecorder) {
  EXPECT_TRUE(device.OpenTalk(0, 0));
  EXPECT_EQ(simulator.Get(id, "talk"), "1");
  EXPECT_TRUE(device.CloseTalk());
  EXPECT_EQ(simulator.Get(id, "talk"), "0");
  EXPECT_FALSE(device.ControlDevice(1, 0, 0));
  EXPECT_TRUE(device.ControlDevice(kControlRestart, 0, 0));
  EXPECT_EQ(simulator.Get(id, "restarts"), "1");
  EXPECT_TRUE(Probe());
  EXPECT_TRUE(device.ControlDevice(kControlShutdown, 0, 0));
  EXPECT_FALSE(Probe());
}

TEST_F(BuiltInDevice, AnUpdateShowsItsProgressAndCanBeStopped) {
  const std::string firmware = test::Simulator::Clip(300'000);
  const CString file = scratch.Write("firmware.bin", firmware);
  int unset = 0;
  EXPECT_FALSE(device.GetConfigState(kConfigUpdate, &unset, &unset));
  EXPECT_FALSE(device.SetConfig(kConfigUpdate, 0, scratch.Path("missing.bin"), 0));

  simulator.Set(id, {{"silent", "1"}});
  ASSERT_TRUE(device.SetConfig(kConfigUpdate, 0, file, 0));
  EXPECT_TRUE(Eventually([&] { return UpdateState() == std::pair(kTaskRunning, 99); }));
  EXPECT_FALSE(device.SetConfig(kConfigUpdate, 0, file, 0));
  EXPECT_TRUE(device.SetConfig(kConfigUpdateStop, 0, nullptr, 0));
  EXPECT_TRUE(Eventually([&] { return UpdateState().first == kTaskFailed; }));

  simulator.Set(id, {{"silent", "0"}});
  ASSERT_TRUE(device.SetConfig(kConfigUpdate, 0, file, 0));
  EXPECT_TRUE(Eventually([&] { return UpdateState() == std::pair(kTaskFinished, 100); }));
  EXPECT_TRUE(simulator.Get(id, "firmware") == firmware);
}

NetDeviceInfo RecorderAt(const test::KeptPeer& peer) {
  NetDeviceInfo info;
  info.id = "D1";
  info.address = "127.0.0.1";
  info.port = peer.Port();
  return info;
}

/// A recorder that keeps its connections and answers every GET. It reads a command and hangs up without an answer: the
/// first command only, or every one.
TEST(RecorderCommands, GoOutOnceAndFailOnceWhenTheRecorderHangsUpAfterReadingThem) {
  const test::ScratchFolder scratch;
  const CString settings = scratch.Write("all.cfg", "rate=25");
  const struct {
    const char* request;
    std::function<int(CNetDevice&)> send;
  } commands[] = {
      {"POST /recorder/restart", [](CNetDevice& device) { return device.ControlDevice(kControlRestart, 0, 0); }},
      {"POST /recorder/shutdown", [](CNetDevice& device) { return device.ControlDevice(kControlShutdown, 0, 0); }},
      {"POST /recorder/talk/open", [](CNetDevice& device) { return device.OpenTalk(0, 0); }},
      {"POST /recorder/talk/close", [](CNetDevice& device) { return device.CloseTalk(); }},
      {"POST /recorder/config", [&](CNetDevice& device) { return device.SetConfig(DCFG_ALL, 0, settings, 0); }},
      {"POST /recorder/format/start",
       [](CNetDevice& device) {
         CNetSearchFile format;
         return format.FormatOpen(kDiskInRecorder, &device, nullptr) * format.FormatStart();
       }},
  };
  for (const bool dropsEvery : {false, true}) {
    for (const auto& [request, send] : commands) {
      std::atomic<int> commandsRead = 0;
      const test::KeptPeer recorder([&](const std::string& text, int /*connection*/) -> std::optional<std::string> {
        if (text.starts_with("POST") && (++commandsRead == 1 || dropsEvery)) return std::nullopt;
        return test::KeptPeer::Reply(200);
      });
      NetDeviceInfo info = RecorderAt(recorder);
      CNetDevice device;
      ASSERT_TRUE(device.OpenNetDevice(&info) && device.GetDeviceInfo(kInfoReachable, nullptr, nullptr));
      EXPECT_EQ(send(device), 0) << request << (dropsEvery ? ", every connection" : "");
      EXPECT_EQ(recorder.Count(request), 1U) << request << (dropsEvery ? ", every connection" : "");
      // A probe, which changes nothing, may go again when its connection turns out dead.
      EXPECT_TRUE(device.GetDeviceInfo(kInfoReachable, nullptr, nullptr));
    }
  }
}

TEST(RecorderProbes, KeepTheirConnectionAndGoAgainOnANewOneWhenItDiesUnderThem) {
  std::atomic<int> probes = 0;
  const test::KeptPeer recorder([&](const std::string& text, int connection) -> std::optional<std::string> {
    if (text.starts_with("GET /recorder/probe") && ++probes == 3 && connection == 0) return std::nullopt;
    return test::KeptPeer::Reply(200);
  });
  NetDeviceInfo info = RecorderAt(recorder);
  CNetDevice device;
  ASSERT_TRUE(device.OpenNetDevice(&info));
  for (int probe = 0; probe < 4; ++probe) EXPECT_TRUE(device.GetDeviceInfo(kInfoReachable, nullptr, nullptr));
  EXPECT_EQ(recorder.Count("GET /recorder/probe"), 5U);
  EXPECT_EQ(recorder.Connections(), 2);
}

}  // namespace
}  // namespace dqv
