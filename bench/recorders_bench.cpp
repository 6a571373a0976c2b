/*
 * Measures a device manager that serves whole fleets of simulated recorders, from coming on line
 * and idling to deletion, and then the delivery of alarms. A RecorderClient owns the manager and
 * collects what it reports in `events`. The measuring thread has to pump messages for these
 * reports to arrive, so most waits go through PumpMessagesUntil. Times are mostly divided by an
 * interval from TheDeviceIntervals or by the time of simpler work. The descriptor limits belong to
 * the whole process, which is why main sets them first and the order of the measures matters.
 */
#include <json/json.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <semaphore>
#include <thread>

#include "dqv/device/internal/deviceintervals.h"
#include "dqv/platform/base/internal/event.h"
#include "dqv/platform/base/thread.h"
#include "measure.h"
#include "support/eventually.h"
#include "support/recorderclient.h"
#include "support/scratchenvironment.h"
#include "support/simulator.h"

using namespace dqv;
using namespace dqv::bench;
using namespace std::chrono_literals;
using test::RecorderClient;

namespace {

constexpr int kRecorders = 1000;
constexpr int kLargeFleet = 5000;
constexpr int kHungWorkers = 100;
/// What a client is given unless it asks for more.
constexpr rlim_t kUsualSoftLimit = 1024;

double InSeconds(std::chrono::duration<double> time) { return time.count(); }

/// The processor time that the whole process uses in two probe intervals.
double IdleCost() {
  // std::clock adds up the processor time of all threads. The result stays in clock ticks, since
  // it is only divided by another result of this function.
  const std::clock_t start = std::clock();
  std::this_thread::sleep_for(2 * TheDeviceIntervals().probe);
  return static_cast<double>(std::clock() - start);
}

double IdleCostOfBareThreads() {
  std::vector<std::jthread> threads;
  for (int i = 0; i < kRecorders; ++i) {
    threads.emplace_back([](const std::stop_token& stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(100ms);
    });
  }
  const double cost = IdleCost();
  // All threads are told to stop before the first is joined. The destructors alone would stop and
  // join them one by one, at up to 100 ms each, or 100 seconds for 1,000 threads.
  for (std::jthread& thread : threads) thread.request_stop();
  return cost;
}

/// A fleet has a thread for each recorder, so nothing that a request does may cost in proportion to the threads of the
/// process.
void MeasureRequestsBesideThreads() {
  constexpr int kThreads = 10'000;
  constexpr int kRequests = 200;
  test::Simulator simulator;
  simulator.AddRecorder("R");
  const Work requests = [&] {
    for (int i = 0; i < kRequests; ++i) Require(simulator.Get("R", "user") == "admin", "an answer");
  };
  const auto best = [&] {
    double fastest = Seconds(requests);
    for (int round = 0; round < 4; ++round) fastest = std::min(fastest, Seconds(requests));
    return fastest;
  };
  // An untimed run first, so that the costs of the first requests do not count.
  requests();
  const double alone = best();
  // The threads block on this semaphore and use no processor time while the requests are timed.
  std::counting_semaphore<kThreads> release(0);
  std::vector<pthread_t> threads;
  pthread_attr_t small;
  pthread_attr_init(&small);
  // std::thread has no way to set a stack size, hence the pthread calls. At 64 KiB each, 10,000
  // stacks reserve 625 MiB of address space.
  pthread_attr_setstacksize(&small, 64 << 10);
  for (int i = 0; i < kThreads; ++i) {
    pthread_t thread{};
    const auto wait = [](void* semaphore) -> void* {
      static_cast<std::counting_semaphore<kThreads>*>(semaphore)->acquire();
      return nullptr;
    };
    Require(pthread_create(&thread, &small, wait, &release) == 0, "a thread");
    threads.push_back(thread);
  }
  pthread_attr_destroy(&small);
  Report("200 requests beside 10,000 idle threads / beside none", best() / alone, 1.5);
  // The permits must come before the joins, which would otherwise wait forever. The joins in turn
  // keep the semaphore alive until the last thread has left it.
  release.release(kThreads);
  for (const pthread_t thread : threads) pthread_join(thread, nullptr);
}

// Relates the time of DeleteAll to a single stop interval. Workers that were stopped one after
// another, each with its own wait, would make the figure grow with the fleet.
void MeasureDeleteAll(const std::string& name, CQvNetDevice& manager) {
  Report(name + " / one bounded wait", Seconds([&] { manager.DeleteAll(); }) / InSeconds(TheDeviceIntervals().stop),
         0.2);
}

void MeasureFleet() {
  test::Simulator simulator;
  std::vector<SDataDeviceInfo> records;
  for (int i = 0; i < kRecorders; ++i) {
    records.push_back(RecorderClient::RecordOf(simulator.AddRecorder("D" + std::to_string(i))));
  }
  // Adds the same records to whichever client is given, and counts one event for each recorder as
  // its coming on line.
  const auto bringOnLine = [&](RecorderClient& client) {
    for (SDataDeviceInfo& record : records) client.manager.AddDvr(&record);
    Require(PumpMessagesUntil([&] { return client.events.size() == kRecorders; }, 1min), "coming on line");
  };

  // Taken before a client exists, so the reference holds no work of the manager.
  const double bareThreads = IdleCostOfBareThreads();
  // The 1,000 bare threads have raised the peak, so it is reset before the client's memory is
  // measured.
  ResetPeakMemory();
  RecorderClient client;
  Report("1,000 recorders on line / probe interval",
         Seconds([&] { bringOnLine(client); }) / InSeconds(TheDeviceIntervals().probe), 1.5);
  Report("1,000 recorders idle / 1,000 threads that wake every 100 ms", IdleCost() / bareThreads, 1);
  Report("1,000 recorders, memory", PeakMemoryMiB(), 200, "MiB");
  MeasureDeleteAll("DeleteAll of 1,000 recorders", client.manager);

  RecorderClient stranded;
  bringOnLine(stranded);
  // From here on the recorders are silent. The pause below is longer than a probe interval, so
  // each worker has time to start a probe that gets no answer before DeleteAll has to stop it.
  for (const SDataDeviceInfo& record : records) simulator.Set(record.sId.Bytes(), {{"silent", "1"}});
  std::this_thread::sleep_for(TheDeviceIntervals().probe + 500ms);
  MeasureDeleteAll("DeleteAll of 1,000 recorders that hang", stranded.manager);
}

/// The fewest descriptors that the process holds over two probe intervals, since a probe holds more while it lasts.
double IdleDescriptors() {
  double fewest = 1e9;
  for (int sample = 0; sample < 20; ++sample) {
    // The condition is never true, so this pumps messages for a tenth of a probe interval. Twenty
    // such samples cover two intervals.
    PumpMessagesUntil([] { return false; }, TheDeviceIntervals().probe / 10);
    // The directory iterator holds a descriptor itself. It is part of every sample and cancels out
    // when two results are subtracted.
    fewest =
        std::min(fewest, static_cast<double>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})));
  }
  return fewest;
}

/// A fleet that has outgrown the hard limit of descriptors: those that can be opened come on line and stay there, while
/// the others wait, and the process stays calm. The limit is lowered for this measure alone.
void MeasureShortFleet() {
  constexpr int kShortFleet = 2000;
  constexpr rlim_t kHardLimit = 1024;
  // Failed opens are tried again as often as the workers allow.
  const test::ScratchEnvironment settings("[System]\nCheckOnline=0\n");
  // The simulator and its recorders are set up before the limit drops.
  test::Simulator simulator;
  std::vector<SDataDeviceInfo> records;
  for (int i = 0; i < kShortFleet; ++i) {
    records.push_back(RecorderClient::RecordOf(simulator.AddRecorder("S" + std::to_string(i))));
  }
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  const rlimit low{kHardLimit, kHardLimit};
  setrlimit(RLIMIT_NOFILE, &low);
  {
    RecorderClient client;
    for (SDataDeviceInfo& record : records) client.manager.AddDvr(&record);
    // Until a few probe intervals bring no recorder on line.
    for (std::size_t seen = 0; seen == 0 || seen != client.events.size();) {
      seen = client.events.size();
      PumpMessagesUntil([] { return false; }, 4 * TheDeviceIntervals().probe);
    }
    const std::clock_t start = std::clock();
    const auto wall = std::chrono::steady_clock::now();
    PumpMessagesUntil([] { return false; }, 4 * TheDeviceIntervals().probe);
    // Processor time over wall time gives the average number of busy processors: 0.8 s of
    // processor time within 2 s is 0.4.
    const double processors =
        static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / InSeconds(std::chrono::steady_clock::now() - wall);
    const auto offline =
        std::ranges::count_if(client.events, [](const CString& event) { return event.Find("offline") == 0; });
    // Each event that does not begin with "offline" counts as a recorder on line.
    Show("recorders on line of 2,000 under a hard limit of 1,024 descriptors",
         static_cast<double>(client.events.size() - offline), "");
    Report("of them reported off line while they answer", static_cast<double>(offline), 0, "");
    Report("processors busy while the rest wait for descriptors", processors, 0.5, "");
    int restarted = 0;
    // Each call adds its result, so the sum is the number of restarts if a call returns 1 for one
    // that went out and 0 otherwise.
    for (const SDataDeviceInfo& record : records) restarted += client.manager.SetCmd_Restart(record.sId);
    Show("restarts that went out, one to each of the 2,000", restarted, "");
    // The client is emptied and destroyed within this block, while the low limit still holds.
    client.manager.DeleteAll();
  }
  setrlimit(RLIMIT_NOFILE, &saved);
}

/// The process began with the usual soft limit, which the manager raises.
void MeasureLargeFleet() {
  test::Simulator simulator;
  std::vector<SDataDeviceInfo> records;
  for (int i = 0; i < kLargeFleet; ++i) {
    records.push_back(RecorderClient::RecordOf(simulator.AddRecorder("L" + std::to_string(i))));
  }
  RecorderClient client;
  // Taken with the client in place but without recorders, so the later difference belongs to the
  // fleet.
  const double before = IdleDescriptors();
  for (SDataDeviceInfo& record : records) client.manager.AddDvr(&record);
  // The result is not required. A fleet that stays incomplete shows up as a missed target on the
  // next line, and the figure after it divides by those that did report.
  PumpMessagesUntil([&] { return client.events.size() == kLargeFleet; }, 2min);
  ReportAtLeast("recorders on line of 5,000, begun with a soft limit of 1,024 descriptors",
                static_cast<double>(client.events.size()), kLargeFleet);
  Report("descriptors per recorder on line", (IdleDescriptors() - before) / static_cast<double>(client.events.size()),
         1.2, "");
  client.manager.DeleteAll();
}

/// Its probes hang whatever the close says, as with a provider that cannot interrupt its library.
class HangingDevice final : public CProviderNetDevice {
 public:
  // Keeps references to the counter and the event of HangingDevices, which must therefore outlive
  // the device.
  HangingDevice(std::atomic<int>& hanging, const Event& release) : hanging_(hanging), release_(release) {}

  // Opening succeeds, so that the worker goes on to the probe, where it hangs.
  int OpenNetDevice(NetDeviceInfo* /*info*/) override { return 1; }
  int CloseNetDevice() override { return 1; }
  int GetDeviceInfo(int /*type*/, void* /*input*/, void* /*output*/) override {
    // Counted before the wait, so Hanging() tells how many probes have been entered. The wait ends
    // when the event is set, or after ten minutes.
    ++hanging_;
    return release_.WaitFor(10min) ? 1 : 0;
  }
  int GetConfig(int, int, const char*, int, int*) override { return 0; }
  int SetConfig(int, int, const char*, int) override { return 0; }
  int GetConfigState(int, int*, int*) override { return 0; }
  int ControlDevice(int, int, int) override { return 0; }
  int OpenTalk(int, int) override { return 0; }
  int CloseTalk() override { return 0; }

 private:
  std::atomic<int>& hanging_;
  const Event& release_;
};

class HangingDevices : CProviderFactory {
 public:
  // The hub gets this object's address, so the object must be neither copied nor moved while it is
  // registered.
  HangingDevices() { CDVRHub::SetProviderFactory(this); }
  HangingDevices(const HangingDevices&) = delete;
  HangingDevices& operator=(const HangingDevices&) = delete;
  ~HangingDevices() override {
    // The order matters. Without the factory no new device can hang, then the event lets the
    // waiting probes go, and the last step waits for their threads, which still use the counter
    // and the event that are destroyed after this body.
    CDVRHub::SetProviderFactory(nullptr);
    release_.Set();
    Require(AwaitThreadsRunningOn(1min), "a hung worker did not end when it was let go");
  }

  int Hanging() const { return hanging_; }

 private:
  std::unique_ptr<CProviderNetDevice> CreateNetDevice(CHubListen& /*owner*/) override {
    return std::make_unique<HangingDevice>(hanging_, release_);
  }

  std::atomic<int> hanging_ = 0;
  Event release_;
};

void MeasureHungWorkers() {
  // Declared before the client, so the factory is in place for the first AddDvr and is destroyed
  // after the client.
  const HangingDevices devices;
  std::vector<SDataDeviceInfo> records(kHungWorkers);
  RecorderClient client;
  for (int i = 0; i < kHungWorkers; ++i) {
    records[i].sId = "H" + std::to_string(i);
    client.manager.AddDvr(&records[i]);
  }
  Require(PumpMessagesUntil([&] { return devices.Hanging() == kHungWorkers; }, 1min), "the workers did not hang");
  // With a limit of 1.2 the 100 workers have to share one wait. A full wait for each would give
  // about 100.
  Report("DeleteAll of 100 hung workers / one bounded wait",
         Seconds([&] { client.manager.DeleteAll(); }) / InSeconds(TheDeviceIntervals().stop), 1.2);
}

constexpr int kSenders = 8;
constexpr int kAlarms = 100'000;
constexpr std::string_view kAlarm =
    R"({"type":"Dvr_speed","time":"2024-03-01 10:00:00","channel":2,"speed":72,"lat":31.25,"lon":121.5})";

/// The senders run at most `lead` alarms ahead of the observer.
void DeliverAlarms(int lead) {
  RecorderClient client;
  client.manager.InitWnd(&client);
  std::counting_semaphore<> room(lead);
  int heard = 0;
  // Runs for each alarm the client hears. `heard` is a plain int that the pump's condition reads
  // too, so this relies on both running on the pumping thread.
  client.onEvent = [&] {
    constexpr int kStep = 500;
    client.events.clear();
    // Permits go back 500 at a time, so `lead` must be at least 500, or the senders would run out
    // before the first return. With 1,000, the senders stop after 1,000 alarms until the 500th is
    // heard.
    if (++heard % kStep == 0) room.release(kStep);
  };

  // Declared after everything the senders use, so they are joined before the client and the
  // semaphore are destroyed.
  std::vector<std::jthread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    senders.emplace_back([&] {
      Tamso_MsgInfo message{0, Tamso_MsgInfo::kFromRecorder, Tamso_MsgInfo::kAlarm};
      kAlarm.copy(message.text, sizeof message.text);
      char id[] = "D17";
      // 100,000 alarms over 8 senders are 12,500 each. The division must leave no remainder, or
      // the count awaited below would never be reached.
      for (int i = 0; i < kAlarms / kSenders; ++i) {
        while (!room.try_acquire()) std::this_thread::sleep_for(1ms);
        CQvNetDevice::OnMessageServerData(reinterpret_cast<std::uintptr_t>(&client.manager), &message, id);
      }
    });
  }
  Require(PumpMessagesUntil([&] { return heard == kAlarms; }, 1min), "an alarm was lost");
}

// The reference for DeliverAlarms: it parses the same number of alarms and writes them again on
// one thread, without a manager or an observer.
void ParseAndWriteAlarms() {
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  Json::FastWriter writer;
  for (int i = 0; i < kAlarms; ++i) {
    Json::Value alarm;
    Require(reader->parse(kAlarm.begin(), kAlarm.end(), &alarm, nullptr), "JSON");
    Keep(writer.write(alarm));
  }
}

void MeasureAlarms() {
  Report("100,000 alarms from 8 threads, 1,000 at a time / their JSON alone",
         Ratio([] { DeliverAlarms(1000); }, ParseAndWriteAlarms, 3), 3);
  // Here the senders also wait whenever the alarms on their way to the observer fill their bound.
  Report("100,000 alarms from 8 threads, all at once / their JSON alone",
         Ratio([] { DeliverAlarms(kAlarms); }, ParseAndWriteAlarms, 3), 3);
}

constexpr int kReplayed = 500'000;

/// Alarms that pile up at the server while the client is away reach it at the pace of its own thread.
void MeasureReplay() {
  TheDeviceIntervals().serverChange = 0ms;
  test::Simulator simulator;
  RecorderClient client;
  int next = 0;
  bool isInOrder = true;
  client.onEvent = [&] {
    // Takes the newest event and leaves the list empty, so the client's own list does not add to
    // the measured memory.
    const CString event = std::exchange(client.events, {}).back();
    const int at = event.Find("\"n\":");
    if (at < 0) return;  // The server's connect.
    // The number starts 4 characters after the match, behind "n": with its quotes. One alarm out
    // of turn makes the flag false for good.
    isInOrder = isInOrder && std::atoi(event.GetString() + at + 4) == next;
    ++next;
    // A client's thread that has more to do than hear alarms.
    for (const auto until = std::chrono::steady_clock::now() + 5us; std::chrono::steady_clock::now() < until;) {
    }
  };
  client.manager.ServerConnect("127.0.0.1", simulator.Port());
  // Waits until the client has asked for messages, so that the first alarm finds a listener.
  Require(test::Eventually([&] { return !simulator.Requests("/messages").empty(); }), "listening");
  // Inserts the number behind the opening brace, as in {"n":0,"type":... for the first alarm.
  simulator.SendMessage(3, "D17", std::string(kAlarm).replace(1, 0, "\"n\":0,"));
  Require(test::Eventually([&] { return next == 1; }), "the first alarm");
  // The connection is closed before the numbered alarms are handed over, so they pile up at the
  // simulator.
  client.manager.ServerClose();

  std::string alarms;
  for (int n = 1; n <= kReplayed; ++n)
    alarms += std::string(kAlarm).replace(1, 0, "\"n\":" + std::to_string(n) + ",") + '\n';
  // A single request carries all 500,000 alarms, one to a line, numbered from 1 because alarm 0
  // has already arrived.
  simulator.Control("message", {{"kind", "3"}, {"id", "D17"}, {"lines", "1"}}, std::move(alarms));

  // Reset after the long string was built, so its peak is not taken for growth during the replay.
  ResetPeakMemory();
  const double before = PeakMemoryMiB();
  const double seconds = Seconds([&] {
    client.manager.ServerRestart();
    // Alarm 0 was counted before, so `next` has to reach 500,001.
    Require(PumpMessagesUntil([&] { return next >= kReplayed + 1; }, 5min), "an alarm was lost");
  });
  Require(isInOrder, "the alarms came out of order");
  Report("500,000 small alarms replayed while the client's thread is slow, peak growth", PeakMemoryMiB() - before, 64,
         "MiB");
  Show("500,000 small alarms replayed while the client's thread is slow, time", seconds, "s");
  client.manager.DeleteAll();
}

}  // namespace

int main() {
  rlimit descriptors{};
  getrlimit(RLIMIT_NOFILE, &descriptors);
  // The smaller of the two, because a soft limit above the hard one is refused.
  descriptors.rlim_cur = std::min(descriptors.rlim_max, kUsualSoftLimit);
  setrlimit(RLIMIT_NOFILE, &descriptors);
  const test::ScratchEnvironment scratch;
  MeasureRequestsBesideThreads();
  MeasureFleet();
  MeasureLargeFleet();
  MeasureHungWorkers();
  MeasureAlarms();
  MeasureReplay();
  // This measure has to stay last. Raising a hard limit again takes privileges, so without them
  // whatever ran after it would be left with 1,024 descriptors.
  MeasureShortFleet();
}
