/*
 * Runs the manager's per-recorder workers against scripted devices or a simulator and checks the
 * online and offline events, the trace and the threads that result. A worker opens its device,
 * retries failed opens, checks the password if the settings ask for it, then probes, and its
 * events reach the client when the test's thread pumps messages. The provider or simulator has to
 * exist before a recorder is added, since the worker starts opening at once. Intervals, descriptor
 * limits and the store are shared by the whole process, so what a test changes must be put back.
 */
#include <sys/resource.h>

#include <atomic>
#include <climits>

#include "dqv/device/internal/deviceintervals.h"
#include "dqv/platform/base/internal/event.h"
#include "dqv/platform/base/thread.h"
#include "dqv/web/internal/webintervals.h"
#include "scriptedprovider.h"
#include "support/eventually.h"
#include "support/recorderclient.h"
#include "support/scratchstore.h"
#include "support/scriptedpeer.h"
#include "support/simulator.h"

namespace dqv {
namespace {

using test::Eventually;
using test::RecorderClient;
using test::ScriptedDevice;
using test::ScriptedDevices;
using testing::_;
using testing::Return;

class Recorders : public testing::Test {
 protected:
  Recorders() {
    // Short intervals make the workers quick, while the one-hour stops mean that a worker which
    // fails to end holds the test up instead of being left behind. Tests about abandoned workers
    // lower `stop` themselves.
    TheDeviceIntervals() = {.probe = 2ms, .retryUnit = 1ms, .openSpacing = 0ms, .stop = 1h, .stopAtExit = 1h};
  }
  ~Recorders() override {
    // The workers must end while the test's intervals still hold, and before the members they use
    // are destroyed. The intervals are global, so they go back to their defaults for the next
    // test.
    manager.DeleteAll();
    TheDeviceIntervals() = {};
    TheWebIntervals() = {};
  }

  /// Stores the recorder and has it managed.
  void Add(const NetDeviceInfo& info) {
    SDataDeviceInfo record = RecorderClient::RecordOf(info);
    table.AddData(record);
    // The manager gets the record that the table holds, not the local one, which ends with this
    // call.
    EXPECT_EQ(manager.AddDvr(table.GetData(info.id)), 1);
  }
  void Add(const CString& id) {
    NetDeviceInfo info;
    info.id = id;
    Add(info);
  }

  // True for more events than asked for, too; tests compare the whole list where a surplus
  // matters.
  bool HasEvents(std::size_t count) {
    return Eventually([&] { return client.events.size() >= count; });
  }
  bool Traces(const std::string& text) {
    return Eventually([&] { return trace.Text().find(text) != std::string::npos; });
  }

  // Declared first, so the settings are in place before the store is fetched and the manager made,
  // and are removed after both.
  test::ScratchStore scratch{"[System]\nCheckDevPW=1\nCheckOnline=4\n"};
  test::TraceCapture trace;
  CQvDataInfo& store = *CQvDataInfo::GetData();
  CDataDeviceInfo& table = store.m_dataDevice;
  RecorderClient client;
  CQvNetDevice& manager = client.manager;
};

// Counts occurrences that do not overlap. `part` must not be empty, or the search would never move
// on.
std::ptrdiff_t Count(const std::string& text, std::string_view part) {
  std::ptrdiff_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Sets defaults only, so a test can call this first and then override either answer with its own
// ON_CALL or EXPECT_CALL.
void AlwaysThere(ScriptedDevice& device) {
  ON_CALL(device, OpenNetDevice).WillByDefault(Return(1));
  ON_CALL(device, GetDeviceInfo).WillByDefault(Return(1));
}

TEST_F(Recorders, WithoutARetryIntervalOpensAreStillSpaced) {
  TheDeviceIntervals().retryUnit = 0ms;
  // With no retry interval left, the hour of spacing is all that keeps a second open from
  // following within the 50 ms.
  TheDeviceIntervals().openSpacing = 1h;
  const ScriptedDevices devices(
      [](ScriptedDevice& device) { EXPECT_CALL(device, OpenNetDevice).Times(testing::AtMost(1)); });
  Add("D1");
  std::this_thread::sleep_for(50ms);
}

TEST_F(Recorders, AnOpenThatFindsNoDescriptorWaitsAProbeIntervalBeforeTheNext) {
  TheDeviceIntervals().probe = 40ms;
  TheDeviceIntervals().retryUnit = 0ms;  // As with CheckOnline=0, which asks for opens at once.
  std::atomic<int> opens = 0;
  const ScriptedDevices devices([&](ScriptedDevice& device) {
    ON_CALL(device, OpenNetDevice).WillByDefault([&](NetDeviceInfo*) { return ++opens, 0; });
  });
  // Its opens fail at once, so its worker tries again without a pause; the sanitizers meet all of it meanwhile, as they
  // need descriptors themselves when they first do.
  Add("D1");
  // A hundred opens show that there is no pause between them while descriptors are available, so
  // the slowing measured below comes from the limit.
  ASSERT_TRUE(Eventually([&] { return opens > 100; }));
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // Lowers the soft limit alone. The hard limit stays, as a process without privileges could not
  // raise it again.
  const rlimit none{0, limit.rlim_max};
  const auto start = std::chrono::steady_clock::now();
  setrlimit(RLIMIT_NOFILE, &none);
  opens = 0;
  std::this_thread::sleep_for(400ms);
  const int seen = opens;
  const auto took = std::chrono::steady_clock::now() - start;
  setrlimit(RLIMIT_NOFILE, &limit);
  manager.DeleteAll();  // Before the count that its worker's device adds to.
  // However slow the machine, no open came sooner than a probe interval after the one before, but for the one that
  // was under way as the descriptors ran out.
  EXPECT_GE(seen, 1);
  // In 400 ms at 40 ms a probe that allows 10 opens, and 2 more for the one under way and for
  // rounding. The bound uses the time measured, which grows with a slow machine.
  EXPECT_LE(seen, took / TheDeviceIntervals().probe + 2);
}

TEST_F(Recorders, ComeOnLineGoOffAndComeBackOverTheNetwork) {
  test::Simulator simulator;
  Add(simulator.AddRecorder("D1", {{"password", "another"}}));
  // Three opens show that a wrong password is retried rather than given up on.
  EXPECT_TRUE(Eventually([&] { return simulator.Requests("open").size() >= 3; }));
  EXPECT_FALSE(manager.IsOnline("D1"));

  simulator.Set("D1", {{"password", "secret"}});
  ASSERT_TRUE(HasEvents(1));
  EXPECT_TRUE(manager.IsOnline("D1"));
  EXPECT_TRUE(manager.SetCmd_Shutdown("D1"));
  ASSERT_TRUE(HasEvents(2));
  simulator.Set("D1", {{"off", "0"}});
  ASSERT_TRUE(HasEvents(3));
  EXPECT_THAT(client.events, ElementsAre("online D1", "offline D1", "online D1"));
  EXPECT_TRUE(Traces("\nQv_NetDevice: D1 上线 "));
  EXPECT_TRUE(scratch.Has("Temp/dvrhub"));
}

// The first eight misses count for nothing, as the recorder has not been on line yet; the answer
// at index 8 brings it on. Two runs of five misses change nothing. The run of six takes it off,
// the answer at 27 brings it back, and the silence after that takes it off once, not again every
// six probes. The device is opened a single time throughout.
TEST_F(Recorders, AreOffLineOnlyAfterSixMissedProbesInARow) {
  // The answer to each probe, and last of all silence.
  const std::string_view answers = "00000000100000100000100000010000000000000";
  std::atomic<std::size_t> probes = 0;
  const ScriptedDevices devices([&](ScriptedDevice& device) {
    EXPECT_CALL(device, OpenNetDevice).WillOnce(Return(1));
    EXPECT_CALL(device, GetDeviceInfo(300, nullptr, nullptr)).WillRepeatedly([&] {
      const std::size_t probe = probes++;
      return probe < answers.size() && answers[probe] == '1';
    });
  });
  Add("D1");
  EXPECT_TRUE(Eventually([&] { return probes > answers.size(); }));
  // Ends the worker first, so that the pump below delivers everything it will ever post.
  manager.DelDvr("D1");
  PumpMessages();
  EXPECT_THAT(client.events, ElementsAre("online D1", "offline D1", "online D1", "offline D1"));
}

TEST_F(Recorders, AreManagedOncePerIdAndOpenedWithTheirRecord) {
  // The device accepts a single open, which fails; an hour between retries keeps a second from
  // coming.
  TheDeviceIntervals().retryUnit = 1h;
  NetDeviceInfo opened;
  Event wasOpened;
  const ScriptedDevices devices([&](ScriptedDevice& device) {
    EXPECT_CALL(device, OpenNetDevice).WillOnce([&](NetDeviceInfo* info) {
      opened = *info;
      // Set after the copy is made. The test reads `opened` once it has waited for this, so the
      // two threads never touch it together.
      wasOpened.Set();
      return 0;
    });
  });
  SDataDeviceInfo record;
  std::tie(record.sId, record.nDevType, record.sIp, record.nPort, record.sUser, record.sKey, record.sServerIp,
           record.nServerPort, record.nWebPort) =
      std::tuple("D1", 7, "10.0.0.1", 6000, "admin", "secret", "relay", 17000, 80);
  // Copied before the first AddDvr, while the handle is still null. Adding the twin reports
  // success, as its id is already managed, but leaves that handle null.
  SDataDeviceInfo twin = record;
  EXPECT_EQ(manager.AddDvr(&record), 1);
  EXPECT_EQ(manager.AddDvr(&twin), 1);
  EXPECT_EQ(manager.AddDvr(nullptr), 0);
  EXPECT_EQ(twin.pDvrHandle, nullptr);
  EXPECT_EQ(manager.GetDvrHanndle("D1"), HandleOf(record.pDvrHandle));

  ASSERT_TRUE(wasOpened.WaitFor(1min));
  const NetDeviceInfo& o = opened;
  EXPECT_EQ(Formatted("%s %d %s:%d %s/%s %d %s:%d %d", o.id, o.deviceType, o.address, o.port, o.user, o.password,
                      o.isForwarded, o.serverAddress, o.serverPort, o.webPort),
            "D1 7 10.0.0.1:6000 admin/secret 1 relay:17000 80");
  EXPECT_EQ(manager.DelDvr("D1"), 1);
  EXPECT_EQ(manager.DelDvr("D1"), 0);
  EXPECT_EQ(manager.GetDvrHanndle("D1"), nullptr);
  EXPECT_EQ(manager.IsOnline("D1"), 0);
}

TEST_F(Recorders, AnOverlongIdIsCutOnACharacterAndNothingIsPostedAfterExit) {
  const ScriptedDevices devices(AlwaysThere);
  // Each 车 takes two bytes in the code page. The id in the event must stop before the first of
  // them and not keep half of it.
  const CString start = std::string(2050, 'x');
  Add(start + "车车"_ansi);
  ASSERT_TRUE(HasEvents(1));
  // D2 is still managed and comes on line, as the trace shows, but its event is no longer posted.
  manager.Exit();
  Add("D2");
  EXPECT_TRUE(Traces("D2 上线"));
  PumpMessages();
  EXPECT_THAT(client.events, ElementsAre("online " + start));
}

TEST_F(Recorders, ObserversMayRemoveRecordersAndThemselvesFromACallback) {
  struct Observer final : IQvNetDeviceMsg, CFMessageObserver {
    void IQvNetDeviceMsg_DvrOnline(CString id) override { heard.push_back(id); }
    std::vector<CString> heard;
  } last;
  auto doomed = std::make_unique<Observer>();
  manager.AddObject(doomed.get());
  static_cast<CFMessageSubject&>(manager).AddObject(&last);
  // Runs in the middle of the round for D1: it removes the recorder the event is about, its stored
  // record, the client itself and an observer that is freed on the spot. The round must not call
  // the freed one, yet must still reach `last`, which later hears D2 as well.
  client.onEvent = [&] {
    manager.DelDvr(table.GetData("D1")->sId);
    table.DeleteData("D1");
    manager.DelObject(&client);
    manager.DelObject(doomed.get());
    doomed.reset();
  };
  const ScriptedDevices devices(AlwaysThere);
  Add("D1");
  ASSERT_TRUE(HasEvents(1));
  Add("D2");
  EXPECT_TRUE(Eventually([&] { return last.heard.size() == 2; }));
  EXPECT_THAT(last.heard, ElementsAre("D1", "D2"));
  EXPECT_THAT(client.events, ElementsAre("online D1"));
}

TEST_F(Recorders, AWorkerMayOutliveTheWaitAndTheManager) {
  // The probe blocks until mayGoOn is set, so one millisecond is not enough and the worker is left
  // running.
  TheDeviceIntervals().stop = 1ms;
  Event isStuck;
  Event mayGoOn;
  std::atomic<bool> isFreed = false;
  const ScriptedDevices devices([&](ScriptedDevice& device) {
    AlwaysThere(device);
    EXPECT_CALL(device, GetDeviceInfo).WillOnce([&] {
      isStuck.Set();
      return mayGoOn.WaitFor(1min);
    });
    EXPECT_CALL(device, Destroyed).WillOnce([&] { isFreed = true; });
  });
  const auto threadCount = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); };

  auto shortLived = std::make_unique<CQvNetDevice>();
  SDataDeviceInfo record;
  shortLived->InitWnd(&client);
  shortLived->AddDvr(&record);
  ASSERT_TRUE(isStuck.WaitFor(1min));
  const auto withWorker = threadCount();
  const int runningOn = ThreadsRunningOn();
  shortLived.reset();
  // The worker still uses its device, so the device has to outlive the manager. It is freed when
  // the worker ends.
  EXPECT_FALSE(isFreed);
  EXPECT_EQ(ThreadsRunningOn(), runningOn + 1);
  mayGoOn.Set();
  EXPECT_TRUE(AwaitThreadsRunningOn(1min));
  EXPECT_TRUE(isFreed);
  // The system's own entry for the thread may linger a moment after the worker counts as ended, so
  // this is polled.
  EXPECT_TRUE(Eventually([&] { return threadCount() < withWorker; }));
  PumpMessages();
  // The probe was answered in the end, but its manager is gone, so nothing may be posted to the
  // client.
  EXPECT_THAT(client.events, IsEmpty());
}

// The open ignores the first close, as one that began just after it would. It returns at the
// second, so DelDvr has to close again while it waits for the worker.
TEST_F(Recorders, AnOpenThatBeginsJustAfterTheCloseIsEndedToo) {
  Event isOpening;
  Event firstClose;
  Event secondClose;
  const ScriptedDevices devices([&](ScriptedDevice& device) {
    EXPECT_CALL(device, OpenNetDevice).WillOnce([&] {
      isOpening.Set();
      EXPECT_TRUE(secondClose.WaitFor(1min));
      return 0;
    });
    ON_CALL(device, CloseNetDevice).WillByDefault([&] {
      (firstClose.IsSet() ? secondClose : firstClose).Set();
      return 1;
    });
  });
  Add("D1");
  ASSERT_TRUE(isOpening.WaitFor(1min));
  manager.DelDvr("D1");
}

TEST_F(Recorders, RunningOutOfDescriptorsIsAFailedOpenThatIsRetried) {
  test::Simulator simulator;
  NetDeviceInfo info = simulator.AddRecorder("D1");
  SDataDeviceInfo record = RecorderClient::RecordOf(info);
  manager.AddDvr(&record);
  ASSERT_TRUE(HasEvents(1));  // The sanitizers need descriptors themselves when they first meet a piece of code.
  manager.DelDvr("D1");
  // Made while descriptors are still available.
  CNetDevice device;

  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlimit none{0, limit.rlim_max};
  setrlimit(RLIMIT_NOFILE, &none);
  manager.AddDvr(&record);
  // Opens directly on this thread as well, while the worker for D1 keeps failing; the trace must
  // still hold a single line.
  const int isOpen = device.OpenNetDevice(&info);
  std::this_thread::sleep_for(50ms);
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_FALSE(isOpen);
  EXPECT_TRUE(HasEvents(2));
  // Said once, however many opens failed meanwhile.
  EXPECT_THAT(trace.Text(), testing::ContainsRegex("no descriptor is left to open D1 \\(the limit is 0\\)"));
  EXPECT_EQ(Count(trace.Text(), "no descriptor is left"), 1);
}

TEST_F(Recorders, AProbeThatFindsNoDescriptorIsNoMiss) {
  test::Simulator simulator;
  SDataDeviceInfo record = RecorderClient::RecordOf(simulator.AddRecorder("D1"));
  manager.AddDvr(&record);
  ASSERT_TRUE(HasEvents(1));

  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlimit none{0, limit.rlim_max};
  setrlimit(RLIMIT_NOFILE, &none);
  // The result is kept and checked later, because the limit must be restored before anything else
  // that needs a descriptor, a failure report included.
  const bool isTraced = Traces("no descriptor is left to probe D1 (the limit is 0)");
  // Well over six probes, each of which would have been a miss.
  std::this_thread::sleep_for(TheDeviceIntervals().probe * 30);
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_TRUE(isTraced);
  EXPECT_EQ(Count(trace.Text(), "no descriptor is left"), 1);
  const std::size_t probes = simulator.Requests("probe").size();
  // More probes after the limit is back show that the worker went on with the same recorder; the
  // single event shows that it was never taken off line.
  EXPECT_TRUE(Eventually([&] { return simulator.Requests("probe").size() > probes + 10; }));
  PumpMessages();
  EXPECT_THAT(client.events, ElementsAre("online D1"));
}

/// The fewest descriptors that the process holds over a few probes, since a probe holds more while it lasts.
long IdleDescriptors() {
  long fewest = LONG_MAX;
  for (int sample = 0; sample < 20; ++sample) {
    PumpMessagesUntil([] { return false; }, TheDeviceIntervals().probe / 4);
    // Listing the directory holds a descriptor of its own in each sample, which cancels out when
    // two results are subtracted.
    fewest =
        std::min(fewest, static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})));
  }
  return fewest;
}

TEST_F(Recorders, TheManagerRaisesTheSoftLimitAndEachRecorderOnLineKeepsOneDescriptor) {
  constexpr int kCount = 60;
  TheDeviceIntervals().probe = 40ms;
  test::Simulator simulator;
  std::vector<SDataDeviceInfo> records;
  for (int i = 0; i < kCount; ++i)
    records.push_back(RecorderClient::RecordOf(simulator.AddRecorder("D" + std::to_string(i))));

  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // At most 120, twice the number of recorders. The fixture's manager was made earlier, so
  // lowering the limit here lets the raising by `fleet` be seen.
  const rlimit low{std::min<rlim_t>(limit.rlim_max, 2 * kCount), limit.rlim_max};
  setrlimit(RLIMIT_NOFILE, &low);
  {
    RecorderClient fleet;
    rlimit raised{};
    getrlimit(RLIMIT_NOFILE, &raised);
    EXPECT_EQ(raised.rlim_cur, limit.rlim_max);
    // With a hard limit of 120 or less there is nothing to raise, and no line to expect.
    if (low.rlim_cur < limit.rlim_max) {
      EXPECT_THAT(trace.Text(), HasSubstr(Formatted("open descriptors raised from %d to %d",
                                                    static_cast<int>(low.rlim_cur), static_cast<int>(limit.rlim_max))));
    }

    const long before = IdleDescriptors();
    for (SDataDeviceInfo& record : records) fleet.manager.AddDvr(&record);
    EXPECT_TRUE(Eventually([&] { return fleet.events.size() == kCount; }));
    // At least one each, or the connections would not be kept between probes.
    const long gained = IdleDescriptors() - before;
    EXPECT_GE(gained, kCount);
    // Between 60 and 72 are accepted; the surplus allows for probes still under way in the
    // quietest sample.
    EXPECT_LE(gained, kCount * 6 / 5);
    fleet.manager.DeleteAll();
  }
  setrlimit(RLIMIT_NOFILE, &limit);
}

TEST_F(Recorders, OnlyTheFirstPasswordCheckCanTurnOneAway) {
  test::Simulator simulator;
  store.m_strWebServiceHost = simulator.Host();
  Add(simulator.AddRecorder("refused"));
  EXPECT_TRUE(Traces("refused 线程退出"));
  // The worker has ended, but the recorder stays managed and keeps its handle.
  EXPECT_NE(manager.GetDvrHanndle("refused"), nullptr);

  NetDeviceInfo info = simulator.AddRecorder("D1", {{"serial", "B77"}});
  // The simulated serial B77 is among the parts that follow the address, which lets D1 through its
  // first check.
  info.address += ";A0123;B77";
  Add(info);
  ASSERT_TRUE(HasEvents(1));
  // The serial no longer matches when D1 returns, and it must come back on line all the same.
  simulator.Set("D1", {{"off", "1"}, {"serial", "changed"}});
  ASSERT_TRUE(HasEvents(2));
  simulator.Set("D1", {{"off", "0"}});
  ASSERT_TRUE(HasEvents(3));
  EXPECT_THAT(client.events, ElementsAre("online D1", "offline D1", "online D1"));
  EXPECT_EQ(simulator.Requests("ddns_service").size(), 2 + 1 + 2);

  // With the check switched off, a new manager accepts the recorder that was turned away above.
  CDataEnvironment::GetData()->SetIniDataUser("System", "CheckDevPW", 0);
  RecorderClient trusting;
  trusting.manager.AddDvr(table.GetData("refused"));
  EXPECT_TRUE(Eventually([&] { return !trusting.events.empty(); }));
}

TEST_F(Recorders, TheStoreMayChangeWhileWorkersCheckPasswords) {
  constexpr int kCount = 16;
  // Nothing answers there, so each password check fails while the table is being changed.
  store.m_strWebServiceHost = Formatted("127.0.0.1:%d", test::kClosedPort);
  const ScriptedDevices devices(AlwaysThere);
  SDataCarInfo car;
  SDataDeviceInfo passing;
  passing.parent = &car;
  for (int i = 0; i < kCount; ++i) {
    Add(Formatted("D%d", i));
    passing.sId = Formatted("passing%d", i);
    manager.AddDvr(&passing);
  }
  // Each passing recorder is either let through or found missing, and both are right.
  const auto isStayer = [](const CString& event) { return event.Find("online D") == 0; };
  EXPECT_TRUE(Eventually([&] {
    for (int i = 0; i < 20 * kCount; ++i) {
      passing.sId = Formatted("passing%d", i % kCount);
      // Toggles the record: it is removed if present and added if not, so workers meet both states
      // in the middle of a check.
      if (!table.DeleteData(passing.sId)) table.AddData(passing);
    }
    return std::ranges::count_if(client.events, isStayer) == kCount;
  }));
}

TEST_F(Recorders, DeleteAllEndsWorkersThatHangOnARecorderOrThePasswordService) {
  // No time limit can end the hanging calls, so DeleteAll has to interrupt them itself.
  TheWebIntervals().passwordCheck = {1h, 1h};
  const test::ScriptedPeer service;
  test::Simulator simulator;
  store.m_strWebServiceHost = service.Host();
  Add(simulator.AddRecorder("checking"));
  Add(simulator.AddRecorder("opening", {{"silent", "1"}}));
  // Both workers must be inside their hanging calls, or the test would pass without having
  // interrupted anything.
  EXPECT_TRUE(Eventually([&] { return !service.Requests().empty() && !simulator.Requests("opening").empty(); }));
  manager.DeleteAll();
  EXPECT_EQ(manager.GetDvrHanndle("checking"), nullptr);
  EXPECT_THAT(trace.Text(),
              testing::ContainsRegex("DeleteAll\\(\\) 1.*DeleteAll\\(\\) 2 Time = [0-9]+ .*"
                                     "结束线程 start .*结束线程 End .*DeleteAll\\(\\) 3 Time = [0-9]+ End $"));
  // A check cut short by DeleteAll must not be taken for one that lets the recorder through.
  EXPECT_THAT(trace.Text(), Not(HasSubstr("let through")));
}

TEST_F(Recorders, WorkersThatHangAreAwaitedSideBySide) {
  constexpr int kCount = 8;
  TheDeviceIntervals().stop = 300ms;
  Event mayGoOn;
  std::atomic<int> hanging = 0;
  const ScriptedDevices devices([&](ScriptedDevice& device) {
    AlwaysThere(device);
    ON_CALL(device, GetDeviceInfo).WillByDefault([&] {
      ++hanging;
      return mayGoOn.WaitFor(1min);  // The close does not end it.
    });
  });
  std::vector<SDataDeviceInfo> records(kCount);
  for (int i = 0; i < kCount; ++i) records[i].sId = Formatted("D%d", i);

  for (const bool isDestroyed : {false, true}) {
    SCOPED_TRACE(isDestroyed ? "destroyed" : "DeleteAll");
    auto hung = std::make_unique<CQvNetDevice>();
    // The workers of the first round are counted already, so the second waits for eight more.
    const int before = hanging;
    for (SDataDeviceInfo& record : records) hung->AddDvr(&record);
    ASSERT_TRUE(Eventually([&] { return hanging == before + kCount; }));
    const auto start = std::chrono::steady_clock::now();
    isDestroyed ? hung.reset() : hung->DeleteAll();
    const auto took = std::chrono::steady_clock::now() - start;
    // Each is given the whole wait, but all at once: one after another they would take eight.
    EXPECT_GE(took, TheDeviceIntervals().stop);
    // Half of the eight waits is 1.2 s: well above the 300 ms of waiting side by side, and below
    // the 2.4 s of waiting in turn.
    EXPECT_LT(took, kCount / 2 * TheDeviceIntervals().stop);
    // The trace is kept across both rounds, so the count is 8 and then 16.
    EXPECT_EQ(Count(trace.Text(), "结束线程 End"), kCount * (isDestroyed ? 2 : 1));
  }
  // Releases the workers of both rounds and waits for them, as they use the events and counters
  // declared in this test.
  mayGoOn.Set();
  EXPECT_TRUE(AwaitThreadsRunningOn(1min));
}

TEST_F(Recorders, CommandsPassTheirArgumentsAndResults) {
  using testing::StrEq;
  // Each command has its own result from 1 to 11, so two that were mixed up would show in the list
  // below.
  const ScriptedDevices devices([](ScriptedDevice& device) {
    EXPECT_CALL(device, GetConfig(100, 0, StrEq("a"), 0, nullptr)).WillOnce(Return(1));
    EXPECT_CALL(device, GetConfig(0xFFFF, 0, StrEq("a"), 0, nullptr)).WillOnce(Return(2));
    EXPECT_CALL(device, SetConfig(100, 0, StrEq("abc"), 3)).WillOnce(Return(3));
    EXPECT_CALL(device, SetConfig(0xFFFF, 0, StrEq("abc"), 3)).WillOnce(Return(4));
    EXPECT_CALL(device, SetConfig(203, 0, StrEq("file"), 0)).WillOnce(Return(5));
    EXPECT_CALL(device, GetConfigState(203, _, _)).WillOnce(testing::DoAll(testing::SetArgPointee<2>(40), Return(6)));
    EXPECT_CALL(device, SetConfig(205, 0, nullptr, 0)).WillOnce(Return(7));
    EXPECT_CALL(device, ControlDevice(2, 0, 0)).WillOnce(Return(8));
    EXPECT_CALL(device, ControlDevice(0, 0, 0)).WillOnce(Return(9));
    EXPECT_CALL(device, OpenTalk(0, 0)).WillOnce(Return(10));
    EXPECT_CALL(device, CloseTalk()).WillOnce(Return(11));
  });
  Add("D1");
  int first = -5;
  int second = -5;
  const auto sendAll = [&](const CString& id) {
    // Null for an unknown id. Some commands take this handle and others the id itself, and both
    // kinds must then return 0.
    DWORD* const handle = manager.GetDvrHanndle(id);
    return std::vector{manager.GetCmd_ConfigFileOcx(handle, "a"),
                       manager.GetCmd_ConfigFile1(handle, "a"),
                       manager.SetCmd_ConfigFileOcx(handle, "abc"),
                       manager.SetCmd_ConfigFile1(handle, "abc"),
                       manager.SetCmd_Update(handle, "file"),
                       manager.GetCmdState_Update(handle, first, second),
                       manager.SetCmd_UpdateStop(handle),
                       manager.SetCmd_Restart(id),
                       manager.SetCmd_Shutdown(id),
                       manager.OpenTalk(id),
                       manager.CloseTalk(id)};
  };
  EXPECT_THAT(sendAll("D1"), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_THAT(sendAll("unknown"), testing::Each(0));
  // The state call fills the second number alone; the first keeps its -5. The calls for the
  // unknown recorder came later and changed neither.
  EXPECT_EQ(std::pair(first, second), std::pair(-5, 40));
  EXPECT_THAT(trace.Text(), HasSubstr("\nQv_CQvNetDevice: DCFG_ALL参数配置设置 = 4 "));
  EXPECT_THAT(trace.Text(), HasSubstr("\n Qv_CQvNetDevice SetCmd_Restart id= unknown ; res = 0 "));
}

}  // namespace
}  // namespace dqv
