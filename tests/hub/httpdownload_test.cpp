#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dqv/hub/dvrhub.h"
#include "support/eventually.h"
#include "support/filefault.h"
#include "support/scriptedpeer.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

using test::Eventually;

constexpr std::size_t kSize = 700'001;
constexpr const char* kFile = "Bus_D1_20240301-100000_20240301-103000_5.clip";

class BuiltInDownload : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device.OpenNetDevice(&info)); }

  bool Start(const std::string& folder = "", const CString& name = "Bus") {
    return download.NetDownloadOpen(&device, "disk 1", 2) &&
           download.NetDownloadFileStart(scratch.Path(folder), name, &start, &end, 5);
  }
  int State() { return download.GetNetDownloadFileState(whole, done); }
  int FinalState() {
    EXPECT_TRUE(Eventually([&] { return State() != kTaskRunning; }));
    return State();
  }

  test::ScratchFolder scratch;
  test::Simulator simulator;
  NetDeviceInfo info = simulator.AddRecorder("D1", {{"clipSize", std::to_string(kSize)}});
  CNetDevice device;
  CNetDownload download;
  COleDateTime start{2024, 3, 1, 10, 0, 0};
  COleDateTime end{2024, 3, 1, 10, 30, 0};
  std::uint64_t whole = 0;
  std::uint64_t done = 0;
};

TEST_F(BuiltInDownload, AClipGetsItsNameOnlyWhenItIsComplete) {
  simulator.Set("D1", {{"clipPauseAt", "1000"}});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Eventually([&] { return State() == kTaskRunning && done == 1000; }));
  EXPECT_EQ(whole, kSize);
  EXPECT_FALSE(scratch.Has(kFile));

  simulator.Set("D1", {{"clipPauseAt", ""}});
  EXPECT_EQ(FinalState(), kTaskFinished);
  EXPECT_EQ(done, kSize);
  EXPECT_THAT(scratch.List(), ElementsAre(kFile));
  EXPECT_TRUE(scratch.Read(kFile) == test::Simulator::Clip(kSize));
  EXPECT_THAT(simulator.Requests("clip"), ElementsAre("GET /recorder/clip?id=D1&path=disk%201&type=2"
                                                      "&start=20240301-100000&end=20240301-103000&mask=5"));
}

TEST_F(BuiltInDownload, AnExistingFileAndAMissingFolderWaitForAnAnswer) {
  scratch.Write(kFile, "earlier");
  ASSERT_TRUE(Start());
  EXPECT_EQ(State(), kDownloadFileExists);
  download.SetNetDownloadInfo(kDownloadFileExists, 0, 0);
  EXPECT_EQ(State(), kTaskFailed);
  EXPECT_FALSE(download.SetNetDownloadInfo(kDownloadFileExists, 1, 0));
  EXPECT_EQ(scratch.Read(kFile), "earlier");
  ASSERT_TRUE(Start());
  download.SetNetDownloadInfo(kDownloadFileExists, 1, 0);
  EXPECT_EQ(FinalState(), kTaskFinished);
  EXPECT_EQ(scratch.Read(kFile).size(), kSize);

  ASSERT_TRUE(Start("new/clips"));
  EXPECT_EQ(State(), kDownloadWrongFolder);
  download.SetNetDownloadInfo(kDownloadFileExists, 0, 0);
  EXPECT_EQ(State(), kTaskFailed);
  EXPECT_FALSE(scratch.Has("new"));
  ASSERT_TRUE(Start("new/clips", "../.."));
  download.SetNetDownloadInfo(kDownloadWrongFolder, 1, 0);
  EXPECT_EQ(FinalState(), kTaskFinished);
  EXPECT_THAT(scratch.List("new/clips"), ElementsAre(testing::StartsWith(".._.._D1_")));
}

TEST_F(BuiltInDownload, AClipOfTheSameSpanFromAnotherSourceGetsANameOfItsOwn) {
  {
    const std::string probe = scratch.Native("probe");
    std::ofstream{probe};
    if (setxattr(probe.c_str(), "user.probe", "", 0, 0) != 0 && errno == ENOTSUP) {
      GTEST_SKIP() << "the file system keeps no extended attributes";
    }
    std::filesystem::remove(probe);
  }
  const auto fetch = [&](const CString& path, int type) {
    EXPECT_TRUE(download.NetDownloadOpen(&device, path, type) &&
                download.NetDownloadFileStart(scratch.Path(), "Bus", &start, &end, 5));
    if (State() == kDownloadFileExists) download.SetNetDownloadInfo(kDownloadFileExists, 1, 0);
    return FinalState();
  };
  const std::string name = std::string(kFile).substr(0, std::strlen(kFile) - 5);
  EXPECT_EQ(fetch("disk 1", 2), kTaskFinished);
  EXPECT_EQ(fetch("/sd", 1), kTaskFinished);
  EXPECT_EQ(fetch("/hdd", 2), kTaskFinished);
  EXPECT_EQ(fetch("disk 1", 2), kTaskFinished);
  EXPECT_EQ(fetch("/hdd", 2), kTaskFinished);
  const std::vector<std::string> files = scratch.List();
  EXPECT_THAT(files, testing::UnorderedElementsAre(kFile, testing::StartsWith(name + "_1_"),
                                                   testing::StartsWith(name + "_2_")));
  EXPECT_THAT(simulator.Requests("clip"), testing::SizeIs(5));
  // Once more from one of them asks before it replaces that clip.
  ASSERT_TRUE(download.NetDownloadOpen(&device, "/sd", 1) &&
              download.NetDownloadFileStart(scratch.Path(), "Bus", &start, &end, 5));
  EXPECT_EQ(State(), kDownloadFileExists);
}

TEST_F(BuiltInDownload, AFailedOrClosedDownloadLeavesNoFile) {
  {
    const auto fault = test::FileFault::FullDisk();
    ASSERT_TRUE(Start());
    EXPECT_EQ(FinalState(), kDownloadDiskFull);
  }
  simulator.Set("D1", {{"clipPauseAt", "1000"}});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Eventually([&] { return State() == kTaskRunning && done > 0; }));
  std::thread([&] { download.NetDownloadClose(); }).join();
  EXPECT_EQ(State(), kTaskFailed);

  for (const auto& setting : QueryValues{{"clipBreakAt", "500"}, {"clipSize", "0"}}) {
    simulator.Set("D1", {setting});
    ASSERT_TRUE(Start());
    EXPECT_EQ(FinalState(), kTaskFailed) << setting.first;
  }
  const test::ScriptedPeer withoutLength({test::ScriptedPeer::Reply(200, ""), "HTTP/1.1 200 OK\r\n\r\nthe start"});
  info.port = withoutLength.Port();
  ASSERT_TRUE(device.OpenNetDevice(&info) && Start());
  EXPECT_EQ(FinalState(), kTaskFailed);
  EXPECT_THAT(scratch.List(), IsEmpty());
}

TEST_F(BuiltInDownload, ARefusedOpenOrStartReadsAsFailed) {
  EXPECT_FALSE(download.NetDownloadOpen(nullptr, "", 0));
  EXPECT_FALSE(download.NetDownloadOpen(&device, "", 3));
  EXPECT_FALSE(download.NetDownloadFileStart(scratch.Path(), "Bus", &start, &end, 1));
  std::swap(start, end);
  EXPECT_FALSE(Start());
  EXPECT_EQ(State(), kTaskFailed);
  device.CloseNetDevice();
  EXPECT_FALSE(download.NetDownloadOpen(&device, "", 0));
}

}  // namespace
}  // namespace dqv
