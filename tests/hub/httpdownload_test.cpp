#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "dqv/hub/dvrhub.h"
#include "support/eventually.h"
#include "support/filefault.h"
#include "support/ramfolder.h"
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

TEST_F(BuiltInDownload, AnExistingClipAndAMissingFolderWaitForAnAnswer) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(FinalState(), kTaskFinished);
  scratch.Write(kFile, "earlier");  // In place, so that it still names its source.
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

TEST_F(BuiltInDownload, AFileThatDoesNotNameItsSourceIsNeverReplaced) {
  scratch.Write(kFile, "copied without its attributes");
  ASSERT_TRUE(Start());
  EXPECT_EQ(FinalState(), kTaskFinished);
  EXPECT_EQ(scratch.Read(kFile), "copied without its attributes");
  const std::string name(kFile, std::strlen(kFile) - 5);
  EXPECT_THAT(scratch.List(), ElementsAre(kFile, testing::StartsWith(name + "_2_")));
}

/// Clips of one span from several sources, in a folder whose file system keeps extended attributes, or in one that
/// keeps none.
class ClipsOfOneSpan : public BuiltInDownload, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    BuiltInDownload::SetUp();
    keepsAttributes = GetParam();
    if (keepsAttributes) {
      const std::string probe = scratch.Native("probe");
      std::ofstream{probe};
      if (setxattr(probe.c_str(), "user.probe", "", 0, 0) != 0 && errno == ENOTSUP) {
        GTEST_SKIP() << "the file system keeps no extended attributes";
      }
      std::filesystem::remove(probe);
    } else {
      folder = "bare";
      std::filesystem::create_directory(scratch.Native(folder));
      bare.emplace(scratch.Native(folder));
      if (!bare->IsMounted()) GTEST_SKIP() << "no file system without extended attributes can be mounted";
    }
  }

  bool Begin(CNetDownload& with, const CString& path, int type) {
    return with.NetDownloadOpen(&device, path, type) &&
           with.NetDownloadFileStart(scratch.Path(folder), "Bus", &start, &end, 5);
  }
  int End(CNetDownload& with) {
    EXPECT_TRUE(Eventually([&] { return with.GetNetDownloadFileState(whole, done) != kTaskRunning; }));
    return with.GetNetDownloadFileState(whole, done);
  }
  /// One whole clip for each kind of source; an empty kind stands for the name without it, and "?" for any kind.
  testing::AssertionResult HoldsClipsOf(const std::vector<std::string>& kinds) const {
    const std::string name(kFile, std::strlen(kFile) - 5);
    std::vector<testing::Matcher<std::string>> names;
    for (const std::string& kind : kinds) {
      names.push_back(kind.empty()  ? testing::Matcher<std::string>(kFile)
                      : kind == "?" ? testing::StartsWith(name + "_")
                                    : testing::StartsWith(name + "_" + kind + "_"));
    }
    const std::vector<std::string> files = scratch.List(folder);
    const auto isWhole = [&](const std::string& file) {
      return scratch.Read(std::filesystem::path(folder) / file) == test::Simulator::Clip(kSize);
    };
    if (testing::Matches(testing::UnorderedElementsAreArray(names))(files) && std::ranges::all_of(files, isWhole)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << testing::PrintToString(files);
  }

  bool keepsAttributes = true;
  std::string folder;
  std::optional<test::RamFolder> bare;
};

TEST_P(ClipsOfOneSpan, EachSourceKeepsAClipOfItsOwn) {
  const auto fetch = [&](const CString& path, int type) {
    EXPECT_TRUE(Begin(download, path, type));
    if (State() == kDownloadFileExists) download.SetNetDownloadInfo(kDownloadFileExists, 1, 0);
    return End(download);
  };
  EXPECT_EQ(fetch("disk 1", 2), kTaskFinished);
  EXPECT_EQ(fetch("/sd", 1), kTaskFinished);
  EXPECT_EQ(fetch("/hdd", 2), kTaskFinished);
  EXPECT_EQ(fetch("disk 1", 2), kTaskFinished);
  EXPECT_EQ(fetch("/hdd", 2), kTaskFinished);
  // Where the file system cannot tell the source, the name does.
  EXPECT_TRUE(HoldsClipsOf({keepsAttributes ? "" : "2", "1", "2"}));
  EXPECT_THAT(simulator.Requests("clip"), testing::SizeIs(5));
  // Once more from one of them asks before it replaces that clip.
  ASSERT_TRUE(Begin(download, "/sd", 1));
  EXPECT_EQ(State(), kDownloadFileExists);
}

TEST_P(ClipsOfOneSpan, DownloadsAtOnceAllFinish) {
  simulator.Set("D1", {{"clipPauseAt", "1000"}});
  CNetDownload others[2];
  ASSERT_TRUE(Begin(download, "disk 1", 2));
  ASSERT_TRUE(Begin(others[0], "/sd", 1));
  ASSERT_TRUE(Begin(others[1], "disk 1", 2));
  EXPECT_TRUE(Eventually([&] { return simulator.Requests("clip").size() == 3; }));
  simulator.Set("D1", {{"clipPauseAt", ""}});
  EXPECT_EQ(End(download), kTaskFinished);
  EXPECT_EQ(End(others[0]), kTaskFinished);
  EXPECT_EQ(End(others[1]), kTaskFinished);
  // Which of the two sources has the name without its kind depends on which came first.
  EXPECT_TRUE(HoldsClipsOf(keepsAttributes ? std::vector<std::string>{"", "?"} : std::vector<std::string>{"1", "2"}));
}

INSTANTIATE_TEST_SUITE_P(Attributes, ClipsOfOneSpan, testing::Bool(),
                         [](const auto& kept) { return kept.param ? "Kept" : "NotKept"; });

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
