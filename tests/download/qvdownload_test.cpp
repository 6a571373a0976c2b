/*
 * Checks timed clip downloads at several depths: one download fed with scripted polls, a manager
 * of jobs fed the same way, and the manager against a simulated recorder with real files. A
 * scripted test sets the polls, lets the code take a step, and compares the calls or states that
 * follow. The manager needs calls of Timer() to move on, so tests make them singly or in a waiting
 * loop. In the state texts 1 is waiting, 2 failed, 3 running and 4 finished.
 */
#include <atomic>

#include "dqv/download/qvdownloaditemmanager.h"
#include "dqv/platform/base/internal/filecalls.h"
#include "fixture.h"
#include "support/eventually.h"
#include "support/ramfolder.h"

namespace dqv {
namespace {

using test::At;
using test::Eventually;

/// Each job's state, followed by those of its clips: "3:43 1:1".
std::string States(const CQvDownloadItemManager& manager) {
  std::string text;
  for (int index = 0; index < manager.GetCount(); ++index) {
    text += (index > 0 ? " " : "") + std::to_string(manager.GetDownloadItem(index)->GetState()) + ':';
    for (const SQvDownload& clip : *manager.GetDownloadItem(index)) text += std::to_string(clip.state);
  }
  return text;
}

struct TimedDownload : test::ScriptedDownloads, IQvDownload_Msg {
  // The download works on this very clip, so a test may change clip.path between two calls of
  // Start(), and reads the results back from it.
  TimedDownload() { download.SetData(&clip); }

  /// The calls of one poll, and then its state and percentage with the clip's.
  std::vector<CString> After(Poll poll) {
    // The log is emptied first, so calls made by Start() have to be checked before After() is
    // used.
    calls.clear();
    polls = {poll};
    int percent = 0;
    const int state = download.GetClipState(&percent);
    calls.push_back(Formatted("%d %d, clip %d %d", state, percent, static_cast<int>(clip.state), clip.percent));
    return calls;
  }
  int IQvDownload_Msg_RecordIsCover(CString id) override { return Asked("cover " + id); }
  int IQvDownload_Msg_DirWrongIsChange(CString id) override { return Asked("folder " + id); }
  int Asked(const CString& question) {
    calls.push_back(question);
    return answer;
  }

  CQvDownload download;
  SQvDownload clip{{7, "7", "Bus"}, "disk", EQvDownloadType_1, "out", At(10), At(11), {-1, 1, 4, 32}};
  int answer = 0;
};

TEST_F(TimedDownload, OrdersTheClipAndFailsItAfterARefusal) {
  EXPECT_TRUE(download.Start());
  clip.type = EQvDownloadType_2;
  clip.path = "no open";
  EXPECT_FALSE(download.Start());
  // No start follows the refused open, and the failure outlasts it: even a finished poll then
  // gives state 2.
  EXPECT_THAT(calls, ElementsAre("open disk 2", "start out Bus 10-11 12", "open no open 1"));
  EXPECT_THAT(After({kTaskFinished}), ElementsAre("2 -1, clip 2 -1"));
}

TEST_F(TimedDownload, PassesQuestionsOnAndKeepsTheClipCurrent) {
  EXPECT_THAT(After({kDownloadFileExists}), ElementsAre("answer 3 0 0", "2 25, clip 2 25"));
  download.Init(this);
  EXPECT_THAT(After({kDownloadWrongFolder}), ElementsAre("folder 7", "answer 3 0 0", "2 25, clip 2 25"));
  // A yes need not be 1: the 5 is passed on as 1, and the clip runs on.
  answer = 5;
  EXPECT_THAT(After({kDownloadWrongFolder}), ElementsAre("folder 7", "answer 4 1 0", "3 25, clip 3 25"));
  EXPECT_THAT(After({kDownloadFileExists, 500}), ElementsAre("cover 7", "answer 3 1 0", "3 50, clip 3 50"));
  // The caller gets -1, while the clip keeps the 50 that it had reached.
  EXPECT_THAT(After({kDownloadDiskFull}), ElementsAre("2 -1, clip 2 50"));
  EXPECT_THAT(After({kTaskFinished, 1000}), ElementsAre("4 100, clip 4 100"));
}

struct TimedJobs : test::ScriptedDownloads {
  CQvDownloadItem& Job(const CString& key) {
    return *manager.GetDownloadItem(manager.GetDownloadDvr(key, "name of " + key, EQvDownloadType_0, nullptr));
  }
  int Add(const CString& key, COleDateTime start = At(10), COleDateTime end = At(10, 30)) {
    return Job(key).Add(start, end, {0}, "disk", "out");
  }
  // The script serves one call of Timer(), its polls going to the running jobs in their order.
  std::string Tick(std::deque<Poll> script = {}) {
    polls = std::move(script);
    manager.Timer();
    return States(manager);
  }

  CQvDownloadItemManager manager;
};

TEST_F(TimedJobs, AJobIsKnownByKeyAndTypeAndRefusesAClipThatBeginsOrEndsInAnother) {
  // The first clip covers 10:00 to 10:30. A start or an end at 10:10 lies strictly inside it and
  // is refused. An equal span, a start at 10:30 exactly and a span around the others are accepted,
  // which makes four.
  EXPECT_TRUE(Add("A"));
  EXPECT_FALSE(Add("A", At(10, 10), At(10, 40)));
  EXPECT_FALSE(Add("A", At(9, 50), At(10, 10)));
  EXPECT_TRUE(Add("A"));
  EXPECT_TRUE(Add("A", At(10, 30), At(11)));
  EXPECT_TRUE(Add("A", At(9), At(11)));

  EXPECT_EQ(manager.GetDownloadDvr("A", "other", EQvDownloadType_0, nullptr), 0);
  EXPECT_EQ(manager.GetDownloadDvr("A", "other", EQvDownloadType_1, nullptr), 1);
  EXPECT_EQ(Job("A").GetName(), "name of A");
  EXPECT_EQ(States(manager), "1:1111 0:");
  EXPECT_EQ(manager.GetDownloadItem(2), nullptr);
  manager.Delete();
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(TimedJobs, TwoJobsRunAndAClipThatMakesWayIsDownloadedLater) {
  for (const char* key : {"A", "A", "B", "C"}) Add(key);
  EXPECT_EQ(Tick(), "3:11 3:1 1:1");
  EXPECT_EQ(Tick({{kTaskFailed}, {kTaskRunning}}), "3:21 3:3 1:1");
  // Both places fall free here, but C takes one in the next tick, and its clip runs in the tick
  // after that.
  EXPECT_EQ(Tick({{kTaskFinished}, {kTaskFinished}}), "4:24 4:4 1:1");
  EXPECT_EQ(Tick(), "4:24 4:4 3:1");
  EXPECT_EQ(Tick(), "4:24 4:4 3:3");

  // A and B come before C and take both places again, so C's clip falls back from 3 to 1. A's
  // failed clip stays at 2 and is not tried again.
  Add("A");
  Add("B");
  EXPECT_EQ(Tick(), "3:241 3:41 1:1");
  afterwards = {kTaskFinished};
  Tick();
  Tick();
  EXPECT_EQ(Tick(), "4:244 4:44 4:4");
}

TEST_F(TimedJobs, AJobOutlivesTheLossOfItsClips) {
  Job("A").Start();
  EXPECT_EQ(Tick(), "4:");

  Add("A");
  Tick();
  EXPECT_EQ(Tick(), "3:3");
  Job("A").Start();
  EXPECT_EQ(States(manager), "3:1");
  Job("A").Delete();
  Add("A");  // It gets the id of the deleted clip, but must not get its result.
  // A result kept for the deleted clip would show here as "4:4".
  EXPECT_EQ(Tick({{kTaskFinished}}), "3:1");
}

using TimedJobsOnTheNetwork = test::RealDownloads;

TEST_F(TimedJobsOnTheNetwork, ClipsArriveInANewFolderWhateverTheRecorderIsCalled) {
  CQvDownloadItemManager manager;
  CQvDownloadItem& job = *manager.GetDownloadItem(manager.GetDownloadDvr("D1", "../up", EQvDownloadType_0, recorder));
  const auto tickUntil = [&](const std::function<bool()>& holds) {
    return Eventually([&] { return manager.Timer(), holds(); });
  };
  // The second clip replaces the first.
  for (const int hour : {10, 10, 11}) job.Add(At(hour), At(hour + 1), {0}, "", scratch.Path("new/clips"));
  // The pause holds the first transfer at 53 percent, so Stop() meets an unfinished clip.
  simulator.Set("D1", {{"clipPauseAt", "160000"}});
  ASSERT_TRUE(tickUntil([&] { return job.GetDataByIndex(0)->percent == 53; }));
  job.Stop();
  EXPECT_TRUE(HoldsWholeClips(0, "new/clips"));

  simulator.Set("D1", {{"clipPauseAt", ""}});
  EXPECT_TRUE(tickUntil([&] { return States(manager) == "4:444"; }));
  simulator.Set("D1", {{"clipBreakAt", "1000"}});
  job.Add(At(10), At(11), {0}, "", scratch.Path("new/clips"));
  EXPECT_TRUE(tickUntil([&] { return States(manager) == "4:4442"; }));
  // Three clips arrived but two files remain, since two clips cover the same hour. The fourth
  // covers it too, and breaking off must leave the earlier file whole.
  EXPECT_TRUE(HoldsWholeClips(2, "new/clips"));
}

TEST_F(TimedJobsOnTheNetwork, TwoSourcesOfOneSpanAtOnceBothArriveWhateverTheFileSystem) {
  for (const std::string folder : {"kept", "bare"}) {
    std::filesystem::create_directory(scratch.Native(folder));
    std::optional<test::RamFolder> bare;
    if (folder == "bare" && !bare.emplace(scratch.Native(folder)).IsMounted()) {
      GTEST_SKIP() << "no file system without extended attributes can be mounted";
    }
    CQvDownloadItemManager manager;
    for (const EQvDownloadType type : {EQvDownloadType_0, EQvDownloadType_1}) {
      CQvDownloadItem& job = *manager.GetDownloadItem(manager.GetDownloadDvr("D1", "Bus", type, recorder));
      job.Add(At(10), At(11), {0}, "", scratch.Path(folder));
    }
    // The request count runs on from one folder to the next, so the wait is for two more. Pausing
    // both transfers makes the two jobs overlap.
    const std::size_t requests = simulator.Requests("clip").size();
    simulator.Set("D1", {{"clipPauseAt", "1000"}});
    EXPECT_TRUE(Eventually([&] { return manager.Timer(), simulator.Requests("clip").size() == requests + 2; }));
    simulator.Set("D1", {{"clipPauseAt", ""}});
    EXPECT_TRUE(Eventually([&] { return manager.Timer(), States(manager) == "4:4 4:4"; })) << States(manager);
    EXPECT_TRUE(HoldsWholeClips(2, folder)) << folder;
  }
}

TEST_F(TimedJobsOnTheNetwork, AClipThatArrivesAsItsJobIsStoppedIsFinishedAndNotAskedFor) {
  static std::atomic<bool> isSyncing;
  // The slow call holds the clip between its last byte and its final name, so that Stop() falls
  // into that gap. The lambda has to be a plain function pointer without captures, hence the
  // static flag.
  const auto realSync = std::exchange(TheFileCalls().fsync, [](int) {
    isSyncing = true;
    std::this_thread::sleep_for(100ms);
    return 0;
  });
  CQvDownloadItemManager manager;
  CQvDownloadItem& job = *manager.GetDownloadItem(manager.GetDownloadDvr("D1", "Bus", EQvDownloadType_0, recorder));
  job.Add(At(10), At(11), {0}, "", scratch.Path());
  EXPECT_TRUE(Eventually([&] { return manager.Timer(), isSyncing.load(); }));
  // The clip is named during the stop. Begun again, it would meet its own file, and fail as the recorder now does.
  job.Stop();
  TheFileCalls().fsync = realSync;
  ASSERT_TRUE(HoldsWholeClips(1));
  EXPECT_EQ(States(manager), "1:4");
  simulator.Set("D1", {{"clipBreakAt", "1000"}});
  EXPECT_TRUE(Eventually([&] { return manager.Timer(), States(manager) == "4:4"; })) << States(manager);
  EXPECT_EQ(simulator.Requests("clip").size(), 1);
  EXPECT_TRUE(HoldsWholeClips(1));
}

}  // namespace
}  // namespace dqv
