// Two minutes of trouble for 1,000 recorders, with shortened intervals. Afterwards the process must be as before.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string_view>
#include <thread>

#include "dqv/device/internal/deviceintervals.h"
#include "dqv/download/internal/downloadintervals.h"
#include "dqv/download/kxdownloaditemmanager.h"
#include "dqv/download/qvdownloaditemmanager.h"
#include "dqv/hub/internal/hubintervals.h"
#include "measure.h"
#include "support/eventually.h"
#include "support/recorderclient.h"
#include "support/scratchfolder.h"
#include "support/scratchstore.h"
#include "support/simulator.h"

using namespace dqv;
using namespace dqv::bench;
using namespace std::chrono_literals;
using test::Eventually;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecorders = 1000;
/// The first recorders serve the clips. They drop out like the others, but are never removed.
constexpr int kClipRecorders = 4;
constexpr std::size_t kClipSize = 500'001;
constexpr auto kTick = 20ms;
constexpr auto kRound = 15s;
constexpr int kRounds = 8;
constexpr int kWarmRounds = 4;

const COleDateTime kClipStart(2024, 3, 1, 10, 0, 0);
const COleDateTime kClipEnd(2024, 3, 1, 10, 30, 0);

std::string IdOf(int recorder) { return "D" + std::to_string(recorder); }

void PumpFor(std::chrono::milliseconds time) {
  PumpMessagesUntil([] { return false; }, time);
}

/// The simulator's recorders, the manager that watches them, and what the manager has told.
class Fleet {
 public:
  Fleet() {
    CQvDataInfo::GetData()->m_strWebServiceHost = simulator_.Host();
    client_.onEvent = [this] { Hear(std::exchange(client_.events, {}).back()); };
    client_.manager.ServerConnect("127.0.0.1", simulator_.Port());
    // A client hears only the alarms that are raised once its stream is there.
    Require(Eventually([&] { return !simulator_.Requests("/messages").empty(); }), "no message stream");
    for (int recorder = 0; recorder < kRecorders; ++recorder) {
      SDataDeviceInfo record = test::RecorderClient::RecordOf(Install(recorder));
      Records().AddData(record);
      Manage(recorder);
    }
  }

  DWORD* Handle(int recorder) const { return client_.manager.GetDvrHanndle(IdOf(recorder)); }
  int Alarms() const { return alarmsHeard_; }
  int Outages() const { return outages_; }

  void Set(int recorder, const QueryValues& settings) { simulator_.Set(IdOf(recorder), settings); }
  void Mend(int recorder) { Set(recorder, {{"silent", ""}, {"off", ""}, {"clipBreakAt", ""}, {"clipPauseAt", ""}}); }

  void RaiseAlarm(int recorder) {
    simulator_.SendMessage(Tamso_MsgInfo::kAlarm, IdOf(recorder), R"({"n":)" + std::to_string(++alarmsRaised_) + '}');
  }

  void RemoveAndAdd(int recorder) {
    Require(client_.manager.DelDvr(IdOf(recorder)) == 1, "removing a recorder");
    PumpMessages();
    online_.erase(IdOf(recorder));
    Manage(recorder);
  }

  /// An alarm that has not left the simulator would die with it.
  void KillSimulator() {
    AwaitAlarms();
    simulator_.Kill();
  }

  void RestartSimulator() {
    simulator_.Restart();
    for (int recorder = 0; recorder < kRecorders; ++recorder) Install(recorder);
  }

  void AwaitCalm() {
    for (int recorder = 0; recorder < kRecorders; ++recorder) Mend(recorder);
    AwaitAlarms();
    // A recorder may still count as on line although it has lost its connection.
    for (int recorder = 0; recorder < kRecorders; ++recorder) {
      Require(Eventually([&] { return client_.manager.IsOnline(IdOf(recorder)) != 0; }), "a recorder stayed away");
    }
    Require(Eventually([&] { return online_.size() == kRecorders; }), "a recorder was not reported on line");
  }

 private:
  static CDataDeviceInfo& Records() { return CQvDataInfo::GetData()->m_dataDevice; }

  NetDeviceInfo Install(int recorder) {
    // Before the login, or the password service could refuse a recorder that has just answered.
    Set(recorder, {{"serial", "127.0.0.1"}, {"clipSize", std::to_string(kClipSize)}});
    return simulator_.AddRecorder(IdOf(recorder));
  }

  void Manage(int recorder) {
    Require(client_.manager.AddDvr(Records().GetData(CString(IdOf(recorder)))) == 1, "adding a recorder");
  }

  void AwaitAlarms() {
    Require(Eventually([&] { return alarmsHeard_ == alarmsRaised_; }), "an alarm was lost");
  }

  void Hear(std::string_view event) {
    const std::string id(event.substr(event.find(' ') + 1));
    if (event.starts_with("online")) {
      Require(online_.insert(id).second, "a recorder came on line twice");
    } else if (event.starts_with("offline")) {
      Require(online_.erase(id) == 1, "a recorder went off line twice");
      ++outages_;
    } else if (event.starts_with('{')) {
      Require(event.ends_with(':' + std::to_string(++alarmsHeard_) + "}\n"), "an alarm was lost or repeated");
    }
  }

  test::Simulator simulator_;
  test::RecorderClient client_;
  std::set<std::string> online_;
  int outages_ = 0;
  int alarmsRaised_ = 0;
  int alarmsHeard_ = 0;
};

std::atomic<int> clipsFinished;
std::atomic<int> clipsFailed;

/// Checks what a download has left in its folder, and empties that.
void Collect(const test::ScratchFolder& folder, bool isFinished) {
  static const std::string whole = test::Simulator::Clip(kClipSize);
  const std::vector<std::string> files = folder.List();
  ++(isFinished ? clipsFinished : clipsFailed);
  if (!isFinished) return Require(files.empty(), "a failed clip left a file");
  Require(files.size() == 1 && folder.Read(files[0]) == whole, "a finished clip is not whole");
  std::filesystem::remove(folder.Native(files[0]));
}

/// One clip after another on a thread of its own. A clip that is interrupted is taken up again.
class BlockingDownloads {
 public:
  explicit BlockingDownloads(DWORD* recorder)
      : job_(*manager_.CreateData("Bus", "", EKxDownloadType_0, recorder)),
        thread_([this](const std::stop_token& stop) {
          for (; !stop.stop_requested(); std::this_thread::sleep_for(kTick)) FetchClip();
        }) {}

  void Interrupt() { manager_.Stop(); }

 private:
  void FetchClip() {
    const CString id = job_.AddData(kClipStart, kClipEnd, "", {0}, folder_.Path());
    while (job_.GetDataEx(id)->state == EKxDownloadState_Waiting) manager_.Start();
    Collect(folder_, job_.GetDataEx(id)->state == EKxDownloadState_Finished);
    job_.DeleteDataEx(id);
  }

  test::ScratchFolder folder_;
  CKxDownloadItemManager manager_;
  CKxDownloadItem& job_;
  std::jthread thread_;
};

/// One clip from each of the other recorders that serve them, and when all have ended, the same again.
class TimedDownloads {
 public:
  explicit TimedDownloads(const Fleet& fleet) : fleet_(fleet) {}

  void Timer() {
    if (manager_.GetCount() == 0) Order();
    manager_.Timer();
    for (int job = 0; job < kJobs; ++job) {
      if (Job(job).GetState() != EQvDownloadStateType_Finished) return;
    }
    for (int job = 0; job < kJobs; ++job) {
      Collect(folders_[job], Job(job).GetDataByIndex(0)->state == EQvDownloadStateType_Finished);
    }
    manager_.Delete();
  }

 private:
  static constexpr int kJobs = kClipRecorders - 1;

  CQvDownloadItem& Job(int job) const { return *manager_.GetDownloadItem(job); }

  void Order() {
    for (int job = 0; job < kJobs; ++job) {
      manager_.GetDownloadDvr(IdOf(job + 1), "Bus", EQvDownloadType_0, fleet_.Handle(job + 1));
      Job(job).Add(kClipStart, kClipEnd, {0}, "", folders_[job].Path());
    }
  }

  const Fleet& fleet_;
  test::ScratchFolder folders_[kJobs];
  CQvDownloadItemManager manager_;
};

/// Rounds of mishaps, each of which ends with a crash of the simulator.
class Trouble {
 public:
  explicit Trouble(Fleet& fleet) : fleet_(fleet), blocking_(fleet.Handle(0)), timed_(fleet) {}

  void Round() {
    constexpr auto kDowntime = 2s;
    for (const auto end = Clock::now() + kRound - kDowntime; Clock::now() < end; Tick()) Mishap();
    // So that the crash finds clips under way.
    for (int recorder = 0; recorder < kClipRecorders; ++recorder) fleet_.Set(recorder, {{"clipPauseAt", "1000"}});
    for (int tick = 0; tick < 10; ++tick) Tick();

    fleet_.KillSimulator();
    for (const auto end = Clock::now() + kDowntime; Clock::now() < end; Tick()) RemoveAndAddSometimes();
    fleet_.RestartSimulator();
  }

 private:
  int Below(int limit) { return std::uniform_int_distribution(0, limit - 1)(random_); }

  void Tick() {
    PumpFor(kTick);
    timed_.Timer();
    if (Below(4) == 0) blocking_.Interrupt();
  }

  void Mishap() {
    for (int alarm = 0; alarm < 3; ++alarm) fleet_.RaiseAlarm(Below(kRecorders));
    fleet_.Set(Below(kRecorders), {{Below(2) == 0 ? "silent" : "off", "1"}});
    if (Below(20) == 0) fleet_.Set(Below(kClipRecorders), {{"clipBreakAt", "100000"}});
    fleet_.Mend(Below(kRecorders));
    if (Below(3) == 0) fleet_.Mend(Below(kClipRecorders));
    RemoveAndAddSometimes();
  }

  void RemoveAndAddSometimes() {
    if (Below(5) == 0) fleet_.RemoveAndAdd(kClipRecorders + Below(kRecorders - kClipRecorders));
  }

  Fleet& fleet_;
  BlockingDownloads blocking_;
  TimedDownloads timed_;
  std::mt19937 random_{std::random_device()()};
};

void Endure(Fleet& fleet, int rounds) {
  {
    Trouble trouble(fleet);
    for (int round = 0; round < rounds; ++round) trouble.Round();
  }
  fleet.AwaitCalm();
}

/// What the process holds.
struct Level {
  /// The least of each figure in two seconds, since a probe or a password check holds more while it lasts.
  static Level Measure() {
    Level level;
    for (int sample = 0; sample < 20; ++sample) {
      PumpFor(100ms);
      ResetPeakMemory();
      level.threads = std::min(level.threads, EntriesIn("/proc/self/task"));
      level.descriptors = std::min(level.descriptors, EntriesIn("/proc/self/fd"));
      level.heapMiB = std::min(level.heapMiB, static_cast<double>(mallinfo2().uordblks) / (1 << 20));
      level.residentMiB = std::min(level.residentMiB, PeakMemoryMiB());
    }
    return level;
  }

  static double EntriesIn(const char* folder) {
    return static_cast<double>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  double threads = 1e9;
  double descriptors = 1e9;
  double heapMiB = 1e9;
  double residentMiB = 1e9;
};

void ReportHandles(const std::string& when, const Level& before, const Level& after) {
  Report("threads gained " + when, after.threads - before.threads, 0, "");
  Report("descriptors gained " + when, after.descriptors - before.descriptors, 0, "");
}

void MeasureFleet() {
  Fleet fleet;
  fleet.AwaitCalm();
  const Level fresh = Level::Measure();
  // What is allocated on first use is no leak. One round troubles only about half of the recorders, so the heap is
  // taken as it stands once nearly all of them have been troubled.
  Endure(fleet, kWarmRounds);
  const Level warm = Level::Measure();
  Endure(fleet, kRounds);
  const Level after = Level::Measure();

  Require(fleet.Outages() > 0 && clipsFinished > 0 && clipsFailed > 0, "the trouble had no effect");
  std::printf("1,000 recorders on line after %d outages, %d alarms, %d whole clips and %d failed ones\n",
              fleet.Outages(), fleet.Alarms(), clipsFinished.load(), clipsFailed.load());
  ReportHandles("in two minutes of trouble", fresh, after);
  malloc_trim(0);
  const Level trimmed = Level::Measure();
  std::printf(
      "heap in use %.1f MiB before and %.1f MiB after; resident %.1f MiB before, %.1f MiB after and %.1f MiB "
      "after malloc_trim\n",
      warm.heapMiB, after.heapMiB, warm.residentMiB, after.residentMiB, trimmed.residentMiB);
  Report("heap in use after it / before, without the threads' caches", after.heapMiB / warm.heapMiB, 1.05);
  Report("resident memory after it / before", after.residentMiB / warm.residentMiB, 1.25);
}

/// The heap is measured without the threads' caches of freed chunks, which count as in use: with a thread for each
/// recorder they hold tens of MiB and grow for a long time. The setting is read only as a process starts.
void RunWithoutThreadCaches(char** argv) {
  constexpr const char* kNoCaches = "glibc.malloc.tcache_count=0";
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables != nullptr && std::string_view(tunables).find(kNoCaches) != std::string_view::npos) return;
  const std::string wanted =
      tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ':' + kNoCaches : kNoCaches;
  setenv("GLIBC_TUNABLES", wanted.c_str(), 1);
  execv("/proc/self/exe", argv);
  std::perror("cannot start again without the threads' caches");
  std::exit(1);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  RunWithoutThreadCaches(argv);
  RaiseDescriptorLimit();
  TheDeviceIntervals().probe = 200ms;
  TheDeviceIntervals().retryUnit = 10ms;
  TheHubIntervals().call = {300ms, 2s};
  TheHubIntervals().reconnect = 50ms;
  TheDownloadIntervals().poll = 5ms;
  const test::ScratchStore scratch("[System]\nCheckDevPW=1\n");

  const Level empty = Level::Measure();
  MeasureFleet();
  ReportHandles("once the fleet is gone", empty, Level::Measure());
}
