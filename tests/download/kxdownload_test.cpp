/*
 * Tests blocking downloads from the bottom up: one clip, the queue of ids, the jobs with their
 * clips and the manager that runs the jobs. `Start` blocks until the work is done or stopped, so
 * scripted tests mostly call it directly and act from within its reports, while tests that stop or
 * destroy it from outside run it on a worker thread. A shared client adds clips and keeps the
 * reports as text for comparison. The network tests interrupt, starve or break real transfers and
 * then check that the files on disk agree with the reports.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <set>

#include "dqv/core/fchangetype.h"
#include "dqv/download/kxdownloaditemmanager.h"
#include "fixture.h"
#include "support/eventually.h"
#include "support/filefault.h"
#include "support/peakmemory.h"

namespace dqv {
namespace {

using test::At;
using test::Eventually;

/// Notes each report as "name state percent", where a clip's name is its path.
struct Client : SKxDownloadItemManagerMsg {
  Client() { manager.InitData(this); }

  CString Add(const CString& job, const CString& path, int hour = 10, const CString& folder = "out") {
    // Job "1" with hour 10 gets a clip from 10 to 11 on channel 0. The id is made from the clock,
    // so the path is kept beside it to give the reports a fixed name.
    const CString id = Job(job).AddData(At(hour), At(hour + 1), path, {0}, folder);
    names[id] = path;
    return id;
  }
  // Finds the job or creates it, since `CreateData` returns the existing one for the same name and
  // type.
  CKxDownloadItem& Job(const CString& name) { return *manager.CreateData(name, "", EKxDownloadType_0, recorder); }

  void SKxDownloadItemManagerMsg_State(CString id, EKxDownloadState state, int percent) override {
    const CString report = Formatted("%s %d %d", names[id], static_cast<int>(state), percent);
    // Leaving out progress drops it from `reports` only; `onReport` still hears it.
    if (notesProgress || state != EKxDownloadState_Downloading) reports.push_back(report);
    // Runs inside the manager's report, so whatever a test does here calls back into a manager at
    // work.
    if (onReport) onReport(report);
  }

  DWORD* recorder = nullptr;
  bool notesProgress = true;
  CKxDownloadItemManager manager;
  std::map<CString, CString> names;
  std::vector<CString> reports;
  std::function<void(const CString&)> onReport;
};

struct BlockingDownload : test::ScriptedDownloads, IKxDownloadMsg {
  /// The calls, the reports and the result.
  std::vector<CString> Run(SKxDownload* data) {
    // The provider and the reports write into the same list, which shows their order among each
    // other. Clearing it first lets a test run several clips.
    calls.clear();
    download.InitData(this);
    download.SetData(data);
    const int result = download.Start();
    calls.push_back(Formatted("= %d", result));
    return calls;
  }
  void IKxDownloadMsg_State(EKxDownloadState state, int percent) override {
    calls.push_back(Formatted("report %d %d", static_cast<int>(state), percent));
  }

  CKxDownload download;
  SKxDownload clip{.path = "disk", .savePath = "out", .start = At(10), .end = At(11)};
};

TEST_F(BlockingDownload, OrdersTheClipAndReportsEachPoll) {
  // Channels 0, 2, 5 and 31 give the mask 80000025. 33 and 63 do not fit into 32 bits and are
  // dropped, and channel 3 is left out because its value is 2, not 1.
  for (const int channel : {0, 2, 5, 31, 33, 63}) clip.channels[channel] = 1;
  clip.channels[3] = 2;
  // An unknown size of 0 gives 0 percent instead of a division by zero. The third poll has a code
  // of no known meaning, which counts as still running, and sizes so large that multiplying by 100
  // would overflow 64 bits; it must still give 33.
  polls = {{kTaskRunning, 0, 0}, {kTaskRunning}, {9, 1ULL << 62, 3ULL << 62}, {kTaskFinished, 1000}};
  EXPECT_THAT(Run(&clip), ElementsAre("open disk 0", "start out 公交车1 10-11 80000025"_ansi, "report 3 0",
                                      "report 3 25", "report 3 33", "report 4 100", "= 1"));
  // The script is empty from here on, so each run ends at its first poll. Types 0 and 1 both open
  // as 0, and type 2 opens as 1.
  afterwards = {kTaskFinished};
  clip.type = EKxDownloadType_1;
  EXPECT_EQ(Run(&clip)[0], "open disk 0");
  clip.type = EKxDownloadType_2;
  EXPECT_EQ(Run(&clip)[0], "open disk 1");
}

TEST_F(BlockingDownload, ErrorsQuestionsAndRefusalsFailTheClip) {
  using testing::_;
  for (const int code : {kTaskFailed, kDownloadDiskFull}) {
    // A failure is reported with -1, whatever the poll said about the size.
    polls = {{code}};
    EXPECT_THAT(Run(&clip), ElementsAre(_, _, "report 2 -1", "= 0"));
  }
  // These two codes are questions: they are answered with no, and the clip then fails with the
  // percent it had reached.
  for (const int code : {kDownloadFileExists, kDownloadWrongFolder}) {
    polls = {{code}};
    EXPECT_THAT(Run(&clip), ElementsAre(_, _, "answer 3 0 0", "report 2 25", "= 0"));
  }

  afterwards = {kTaskFinished};
  const test::TraceCapture trace;
  // Each refusal comes one call earlier or later: a refused open is not followed by a start, a
  // refused start comes after both calls, and an unknown type does not reach the provider at all.
  clip.path = "no open";
  EXPECT_THAT(Run(&clip), ElementsAre(_, "report 2 -1", "= 0"));
  clip.path = "no start";
  EXPECT_THAT(Run(&clip), ElementsAre(_, _, "report 2 -1", "= 0"));
  clip.type = static_cast<EKxDownloadType>(3);
  EXPECT_THAT(Run(&clip), ElementsAre("report 2 -1", "= 0"));
  EXPECT_THAT(trace.Text(), HasSubstr("位置类型"));
  // Without a clip the report has state 0 instead of the failed state 2.
  EXPECT_THAT(Run(nullptr), ElementsAre("report 0 -1", "= 0"));
}

TEST(DownloadQueue, OneIdWorksAtATimeAndWaitsUntilItIsTakenOut) {
  CKxDownloadQueue queue;
  // Gives 1 for an empty queue and 0 for one that holds ids, as the check further down shows.
  EXPECT_EQ(queue.HaveData(), 1);
  EXPECT_EQ(queue.StartNext(), "");
  queue.SetQueue({"a", "b"});
  EXPECT_FALSE(queue.QueueIn("a"));
  // Ids are compared with regard to case, so "A" is not a duplicate of "a".
  EXPECT_TRUE(queue.QueueIn("A"));
  EXPECT_EQ(queue.HaveData(), 0);

  // Starting an id leaves it at the head of the queue. Until it is taken out or the queue is
  // stopped, nothing else starts, and taking out an unknown id changes nothing.
  EXPECT_EQ(queue.StartNext(), "a");
  queue.QueueOut("unknown");
  EXPECT_EQ(queue.StartNext(), "");
  // Stopping ends the work on "a" but keeps its place, so it is the next one to start again.
  queue.Stop();
  EXPECT_EQ(queue.StartNext(), "a");
  queue.QueueOut("a");
  EXPECT_EQ(queue.StartNext(), "b");

  std::list<CString> waiting;
  std::vector<CString> working;
  queue.GetQueue(waiting);
  queue.GetCurrentWorkingId(working);
  // "b" is in both lists, because an id at work still counts as waiting.
  EXPECT_THAT(waiting, ElementsAre("b", "A"));
  EXPECT_THAT(working, ElementsAre("b"));
}

// The bases are built in this order, so the provider factory is in place before the manager exists
// and remains until the manager is gone.
struct BlockingJobs : test::ScriptedDownloads, Client {};

TEST_F(BlockingJobs, JobsAndClipsAreFoundByIdsOfTheirOwn) {
  CKxDownloadItem* job = manager.CreateData("Car7", "", EKxDownloadType_2, nullptr);
  // Name and type alone decide which job it is; the differing second argument is ignored for an
  // existing one. The job's id joins the two, as in "Car7_2".
  EXPECT_EQ(manager.CreateData("Car7", "other", EKxDownloadType_2, nullptr), job);
  EXPECT_EQ(manager.GetData("Car7_2"), job);
  EXPECT_EQ(manager.GetDataByIndex(0), job);
  EXPECT_EQ(manager.GetDataByIndex(1), nullptr);

  // A format without fields gives the same text at any time, so each id here would be "now" if no
  // number were added.
  const CString format = std::exchange(CFChangeType::s_formatDayTime, "now");
  EXPECT_EQ(job->AddData(At(1), At(2), "", {-1, 1, 64}, ""), "now");
  EXPECT_EQ(job->AddData(At(1), At(2), "", {}, ""), "now#2");
  // This clip goes into another job, since `Add` uses type 0, and yet the numbers continue: ids
  // are unique across the manager.
  EXPECT_EQ(Add("Car7", "of another type"), "now#3");
  EXPECT_EQ(job->AddData(At(1), At(2), "", {}, ""), "now#4");
  CFChangeType::s_formatDayTime = format;
  EXPECT_EQ(manager.GetCount(), 2);
  // -1 and 64 are outside the channels and are ignored, which leaves channel 1.
  EXPECT_EQ(std::ranges::count(job->GetDataEx("now")->channels, 1), 1);

  EXPECT_TRUE(job->DeleteDataEx("now#2"));
  EXPECT_FALSE(job->DeleteDataEx("now#2"));
  EXPECT_EQ(job->GetCountEx(), 2);
  // A deleted clip leaves a gap and the others keep their index: with two clips left, "now#4" is
  // still at 2. A loop up to the count would therefore miss clips.
  EXPECT_EQ(job->GetDataExByIndex(1), nullptr);
  EXPECT_EQ(job->GetDataExByIndex(2), job->GetDataEx("now#4"));
}

TEST_F(BlockingJobs, ClipIdsKeepNoSecondThatIsPast) {
  const CString format = CFChangeType::s_formatDayTime;
  // A format without a field stands for the second that it names.
  const auto addAt = [&](const CString& second, const CString& job = "Car7") {
    CFChangeType::s_formatDayTime = second;
    return Job(job).AddData(At(1), At(2), "", {0}, "");
  };
  EXPECT_EQ(addAt("a"), "a");
  EXPECT_EQ(addAt("a"), "a#2");
  EXPECT_EQ(addAt("b", "Bus"), "b");
  // As when the clock is set back: an id that a clip of any job holds is not given again.
  EXPECT_EQ(addAt("a", "Bus"), "a#3");
  // "b" is held by the other job, so this one gets the number 2.
  EXPECT_EQ(addAt("b"), "b#2");

  // Each of these clips has a second of its own and is deleted at once, so a table that remembered
  // past seconds would grow by 100,000 entries.
  const std::size_t before = mallinfo2().uordblks;
  for (int clip = 0; clip < 100'000; ++clip) {
    const CString id = addAt(Formatted("s%d", clip));
    ASSERT_TRUE(Job("Car7").DeleteDataEx(id));
  }
  // Taking the smaller value keeps the unsigned difference at 0 if the heap has shrunk.
  const std::size_t growth = mallinfo2().uordblks - std::min(before, mallinfo2().uordblks);
  CFChangeType::s_formatDayTime = format;
  if (test::kIsPeakMeaningful) {
    // 256 KiB is less than three bytes for each clip, too little for any entry kept per second.
    EXPECT_LT(growth, 256U << 10);
  }
  // What remains are "a", "a#2" and "b#2".
  EXPECT_EQ(Job("Car7").GetCountEx(), 3);
}

TEST_F(BlockingJobs, EveryJobHasItsTurnAndClosesWithItsLastClip) {
  Add("1", "a");
  const CString b = Add("1", "b");
  Job("empty");
  // Ids that name no job or no clip, and a job without clips, are passed over without a report and
  // without holding up the rest.
  manager.QueueIn("no job");
  Job("2").QueueIn("no clip");
  Add("2", "c");
  polls = {{kTaskFailed}, {kTaskRunning}, {kTaskFinished, 990}, {kDownloadFileExists}};
  manager.Start();
  // The last clip of a job is reported a second time when the job closes: "b" ends at 990 of 1000,
  // so 99, and then closes with 100. "a" has a successor and is reported once. A failed last clip
  // repeats its failure.
  EXPECT_THAT(reports, ElementsAre("a 2 -1", "b 3 25", "b 4 99", "b 4 100", "c 2 25", "c 2 25"));
  EXPECT_EQ(Job("1").GetDataEx(b)->state, EKxDownloadState_Finished);

  reports.clear();
  // A closed job takes new clips and runs again with the next start.
  Add("1", "later");
  polls = {{kTaskFinished}};
  manager.Start();
  EXPECT_THAT(reports, ElementsAre("later 4 25", "later 4 100"));
}

TEST_F(BlockingJobs, TheSinkMayDeleteAddAndStop) {
  const CString a = Add("1", "a");
  const CString b = Add("1", "b");
  Add("2", "c");
  onReport = [&](const CString& report) {
    // Deleting the clip at work ends it without a further report, and the job goes on with "b".
    if (report == "a 3 25") Job("1").DeleteDataEx(a);
    // Stopping the job puts "b" back to waiting, and the manager turns to the next job.
    if (report == "b 3 25") Job("1").Stop();
    if (report == "c 3 25") polls = {{kTaskFinished}, {kTaskFailed}};
    // Added while "c" is ending, "d" becomes the last clip. The job therefore stays open, and the
    // closing report belongs to "d".
    if (report == "c 4 25") Add("2", "d");
    // A start from within a report must do nothing, or clips would be run inside one another and
    // the reports would come in another order.
    manager.Start();
  };
  manager.Start();
  EXPECT_THAT(reports, ElementsAre("a 3 25", "b 3 25", "c 3 25", "c 4 25", "d 2 -1", "d 2 -1"));
  EXPECT_EQ(Job("1").GetDataEx(b)->state, EKxDownloadState_Waiting);

  reports.clear();
  polls = {{kTaskFinished}};
  manager.Start();
  EXPECT_THAT(reports, ElementsAre("b 4 25", "b 4 100"));
}

// The stop comes during the first report, but the next poll already says finished. The clip then
// counts as finished and is not downloaded again, while "b" is not begun.
TEST_F(BlockingJobs, AClipThatArrivedJustBeforeTheStopIsFinished) {
  Add("1", "a");
  Add("1", "b");
  polls = {{kTaskRunning}, {kTaskFinished}};
  onReport = [&](const CString&) { manager.Stop(); };
  manager.Start();
  EXPECT_THAT(reports, ElementsAre("a 3 25", "a 4 100"));
}

TEST_F(BlockingJobs, TheStackDoesNotGrowWithTheClips) {
  for (int count = 0; count < 50; ++count) Add("1", "a");
  afterwards = {kTaskFailed};
  std::set<void*> depths;
  // The frame address tells how deep the stack is at each report. If each clip were started from
  // the end of the one before, there would be a new depth for each.
  onReport = [&](const CString&) { depths.insert(__builtin_frame_address(0)); };
  manager.Start();
  // One report for each of the 50 clips and one for the closing job, which may come from a second
  // depth.
  EXPECT_EQ(reports.size(), 51U);
  EXPECT_LE(depths.size(), 2U);
}

/// Counts the reports of a download, a job or a manager.
struct Counter : IKxDownloadMsg, SKxDownloadItemMsg, SKxDownloadItemManagerMsg {
  void IKxDownloadMsg_State(EKxDownloadState, int) override { ++count; }
  void SKxDownloadItemMsg_State(CString, EKxDownloadState, int) override { ++count; }
  void SKxDownloadItemManagerMsg_State(CString, EKxDownloadState, int) override { ++count; }
  // Written by the worker and read by the test's thread.
  std::atomic<int> count = 0;
};

using EndingDownloads = test::ScriptedDownloads;

TEST_F(EndingDownloads, EachEndsAStartOnAnotherThreadWhenItIsDestroyed) {
  Counter counter;
  // The script answers running for ever, so `Start` can return only because its owner is
  // destroyed.
  const auto endWhileItRuns = [&](auto owner, void (*start)(decltype(*owner)&)) {
    counter.count = 0;
    // The reference is taken here, on this thread, because `owner` is null after the reset while
    // the worker still needs the object.
    std::thread worker([&, &object = *owner] { start(object); });
    // More than two reports show that the worker is in the middle of polling and not just about to
    // start.
    EXPECT_TRUE(Eventually([&] { return counter.count > 2; }));
    owner.reset();
    // Would hang if the destroyed object had not ended its `Start`.
    worker.join();
  };
  SKxDownload clip{.path = "disk", .savePath = "out", .start = At(10), .end = At(11)};
  auto download = std::make_unique<CKxDownload>();
  download->InitData(&counter);
  download->SetData(&clip);
  endWhileItRuns(std::move(download), [](CKxDownload& running) { running.Start(); });

  auto job = std::make_unique<CKxDownloadItem>();
  job->InitData(&counter);
  job->AddData(At(10), At(11), "disk", {0}, "out");
  endWhileItRuns(std::move(job), [](CKxDownloadItem& running) { running.Start(); });

  auto manager = std::make_unique<CKxDownloadItemManager>();
  manager->InitData(&counter);
  manager->CreateData("1", "", EKxDownloadType_0, nullptr)->AddData(At(10), At(11), "disk", {0}, "out");
  endWhileItRuns(std::move(manager), [](CKxDownloadItemManager& running) { running.Start(); });
}

struct BlockingJobsOnTheNetwork : test::RealDownloads {
  // How many progress reports a real transfer gives depends on timing, so they are left out of the
  // comparison.
  BlockingJobsOnTheNetwork() {
    client.recorder = recorder;
    client.notesProgress = false;
  }
  // As a member it is destroyed before the fixture's device and simulator, which its downloads
  // use.
  Client client;
};

TEST_F(BlockingJobsOnTheNetwork, AStoppedClipLeavesNoFileAndIsResumed) {
  client.Add("1", "a", 10, scratch.Path());
  client.Add("2", "b", 11, scratch.Path());
  // 160,000 of 300,001 bytes are 53 percent. The transfer stays there until the stop, so the test
  // does not depend on speed.
  simulator.Set("D1", {{"clipPauseAt", "160000"}});
  std::atomic<bool> isHalfDone = false;
  client.onReport = [&](const CString& report) { isHalfDone = report == "a 3 53"; };
  std::thread worker([&] { client.manager.Start(); });
  EXPECT_TRUE(Eventually([&] { return isHalfDone.load(); }));
  client.manager.Stop();
  worker.join();
  // A stop is not a failure: it is not reported, it leaves no partial file, and the clip waits for
  // the next start.
  EXPECT_THAT(client.reports, IsEmpty());
  EXPECT_THAT(scratch.List(), IsEmpty());

  simulator.Set("D1", {{"clipPauseAt", ""}});
  client.manager.Start();
  // Each job has one clip, so each finished clip is followed by its job's closing report.
  EXPECT_THAT(client.reports, ElementsAre("a 4 100", "a 4 100", "b 4 100", "b 4 100"));
  EXPECT_TRUE(HoldsWholeClips(2));
}

TEST_F(BlockingJobsOnTheNetwork, AClipThatIsStoppedWhileItIsSyncedIsFinished) {
  // Static, because the replaced call is a plain function pointer and its lambda can capture
  // nothing.
  static std::atomic<bool> isSyncing;
  const auto realSync = std::exchange(TheFileCalls().fsync, [](int) {
    isSyncing = true;
    // Long enough for the stop to arrive while the worker is still in here.
    std::this_thread::sleep_for(100ms);
    return 0;
  });
  client.Add("1", "a", 10, scratch.Path());
  std::thread worker([&] { client.manager.Start(); });
  EXPECT_TRUE(Eventually([] { return isSyncing.load(); }));
  client.manager.Stop();
  worker.join();
  TheFileCalls().fsync = realSync;

  client.manager.Start();
  // The list covers both starts. The stop neither fails the clip nor adds reports to the usual
  // two.
  EXPECT_THAT(client.reports, ElementsAre("a 4 100", "a 4 100"));
  EXPECT_TRUE(HoldsWholeClips(1));
}

TEST_F(BlockingJobsOnTheNetwork, StopsAtAnyMomentFailNoClip) {
  client.Add("1", "a", 10, scratch.Path());
  // Held back after the first byte, so that no round can finish the clip and each start needs a
  // stop to return.
  simulator.Set("D1", {{"clipPauseAt", "1"}});
  std::atomic<int> rounds = 0;
  std::thread worker([&] {
    for (; rounds < 100; ++rounds) client.manager.Start();
  });
  // Stops until the worker has counted its 100 rounds, as one stop may fall between two starts.
  // The pauses run from 0 to 950 microseconds, to hit different moments of a start.
  for (int pause = 0; rounds < 100; ++pause) {
    std::this_thread::sleep_for(pause % 20 * 50us);
    client.manager.Stop();
  }
  worker.join();
  EXPECT_THAT(client.reports, IsEmpty());

  simulator.Set("D1", {{"clipPauseAt", ""}});
  client.manager.Start();
  EXPECT_TRUE(HoldsWholeClips(1));
}

TEST_F(BlockingJobsOnTheNetwork, AClipIsNamedExactlyWhenItIsReportedFinished) {
  // Each round fails the next call of the download, as a process out of descriptors would, until none is left to fail.
  for (int call = 0;; ++call) {
    SCOPED_TRACE(call);
    const std::string folder = std::to_string(call);
    client.reports.clear();
    std::filesystem::create_directory(scratch.Native(folder));
    // A job and a folder for each round, so that no file of an earlier round can hide what this
    // one left.
    client.Add(CString(folder.c_str()), "a", 10, scratch.Path(folder));
    const auto fault = test::FileFault::AtCall(call, EMFILE);
    client.manager.Start();
    ASSERT_FALSE(client.reports.empty());
    const bool isFinished = client.reports.back().Right(5) == "4 100";
    // The rule under test, in both directions: a finished clip has its file, and a failed one
    // leaves nothing in the folder.
    EXPECT_EQ(isFinished, !scratch.List(folder).empty()) << client.reports.back().GetString();
    if (isFinished) {
      EXPECT_TRUE(HoldsWholeClips(1, folder));
    }
    if (!fault.HasStruck()) break;
  }
}

/// Holds every descriptor of the process but `free`, and gives them back when it ends.
class DescriptorSqueeze {
 public:
  explicit DescriptorSqueeze(int free) {
    getrlimit(RLIMIT_NOFILE, &limit_);
    // A bound near the descriptors in use, so that few must be taken.
    const rlimit near{static_cast<rlim_t>(OpenCount() + 64), limit_.rlim_max};
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the limit
    // again without privileges.
    setrlimit(RLIMIT_NOFILE, &near);
    // Opens files until that fails, at which point every descriptor below the limit is in use.
    for (int held = open("/dev/null", O_RDONLY | O_CLOEXEC); held >= 0;
         held = open("/dev/null", O_RDONLY | O_CLOEXEC)) {
      held_.push_back(held);
    }
    // Gives back exactly `free` of them, or all if fewer were taken.
    for (; free > 0 && !held_.empty(); --free, held_.pop_back()) close(held_.back());
  }
  // A copy would close the same descriptors a second time.
  DescriptorSqueeze(const DescriptorSqueeze&) = delete;
  DescriptorSqueeze& operator=(const DescriptorSqueeze&) = delete;
  ~DescriptorSqueeze() {
    for (const int held : held_) close(held);
    setrlimit(RLIMIT_NOFILE, &limit_);
  }

 private:
  // The iterator's own descriptor is counted too, which the margin of 64 absorbs.
  static long OpenCount() { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); }

  rlimit limit_{};
  std::vector<int> held_;
};

TEST_F(BlockingJobsOnTheNetwork, AClipIsNamedExactlyWhenItIsReportedFinishedWhateverDescriptorsAreLeft) {
  // The sanitizers need descriptors themselves when they first meet a piece of code.
  client.Add("warm", "a", 10, scratch.Path());
  client.manager.Start();
  ASSERT_TRUE(HoldsWholeClips(1));
  for (int free = 0; free < 16; ++free) {
    SCOPED_TRACE(free);
    const std::string folder = "d" + std::to_string(free);
    std::filesystem::create_directory(scratch.Native(folder));
    client.reports.clear();
    client.Add(CString(folder.c_str()), "a", 10, scratch.Path(folder));
    {
      // Ends before the checks, because listing the folder needs a descriptor itself.
      const DescriptorSqueeze squeeze(free);
      client.manager.Start();
    }
    ASSERT_FALSE(client.reports.empty());
    const bool isFinished = client.reports.back().Right(5) == "4 100";
    // The clip may fail at any number of descriptors; what must hold is that its report and the
    // folder agree.
    EXPECT_EQ(isFinished, !scratch.List(folder).empty()) << client.reports.back().GetString();
  }
}

TEST_F(BlockingJobsOnTheNetwork, EachClipThatFailsSaysWhyAndChangesNothing) {
  // The end of the clip, and why it failed as each trace line tells.
  const auto endOf = [&](const CString& job, int from, int to, std::vector<int> channels = {0},
                         const std::string& folder = "") {
    const test::TraceCapture trace;
    CKxDownloadItem& item = *client.manager.CreateData(job, "", EKxDownloadType_0, job == "1" ? recorder : nullptr);
    client.names[item.AddData(At(from), At(to), "", channels, scratch.Path(folder))] = "a";
    client.manager.Start();
    std::string end = client.reports.back().GetString();
    const std::string text = trace.Text();
    for (std::size_t at = text.find(" failed: "); at != std::string::npos; at = text.find(" failed: ", at + 1)) {
      // " failed: " has nine characters, and the reason begins behind them.
      const std::size_t why = at + 9;
      end += ", " + text.substr(why, text.find_last_not_of(' ', text.find('\n', why)) + 1 - why);
    }
    return end;
  };
  const std::string earlier = "公交车1_D1_20240301-100000_20240301-110000_1.clip";
  // Must succeed, since the cases below need the file that this download leaves.
  ASSERT_EQ(endOf("1", 10, 11), "a 4 100");
  scratch.Write(earlier, "earlier");  // In place, so that it still names its source.
  // An existing file and a missing folder end with the percent reached, here 0, as the scripted
  // questions do; the other failures give -1.
  EXPECT_EQ(endOf("1", 10, 11), "a 2 0, its file exists");
  EXPECT_EQ(endOf("1", 11, 12, {0}, "missing"), "a 2 0, its folder does not exist");
  EXPECT_EQ(endOf("no recorder", 12, 13), "a 2 -1, it has no recorder");
  EXPECT_EQ(endOf("1", 14, 13), "a 2 -1, it ends before it starts");
  // Channel 40 is a valid entry of the clip but has no bit in the mask, so nothing is left to ask
  // for.
  EXPECT_EQ(endOf("1", 14, 15, {40}), "a 2 -1, it asks for no channel from 0 to 31");
  {
    // Kept to its own block, so that the full disk does not reach the next case.
    const auto fault = test::FileFault::FullDisk();
    EXPECT_EQ(endOf("1", 16, 17), "a 2 -1, the disk is full");
  }
  simulator.Set("D1", {{"clipBreakAt", "1000"}});
  EXPECT_EQ(endOf("1", 18, 19), "a 2 -1, the recorder or the network failed");
  // None of the failures has left a file, and the earlier one still has the content written above.
  EXPECT_THAT(scratch.List(), ElementsAre(earlier));
  EXPECT_EQ(scratch.Read(earlier), "earlier");
}

}  // namespace
}  // namespace dqv
