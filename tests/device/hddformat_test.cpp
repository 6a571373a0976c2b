/*
 * Formats a simulated recorder's disk and a local folder through CHddFormat, and checks what is
 * refused. The order is FormatOpen, FormatStart, then polling GetFormatProcess until it reports
 * the end; FormatStop breaks a run off and FormatClose ends the session.
 */
#include "dqv/device/hddformat.h"

#include "support/eventually.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

TEST(HddFormat, FormatsTheDiskInARecorder) {
  test::Simulator simulator;
  NetDeviceInfo info = simulator.AddRecorder("D1");
  CNetDevice device;
  SDataDeviceInfo record;
  CHddFormat format;
  // Refused twice: first without a device handle, then with a device that has not been opened.
  EXPECT_FALSE(format.FormatOpen(&record));
  record.pDvrHandle = &device;
  EXPECT_FALSE(format.FormatOpen(&record));
  ASSERT_TRUE(device.OpenNetDevice(&info) && format.FormatOpen(&record) && format.FormatStart());

  int progress = 0;
  EXPECT_EQ(format.GetFormatProcess(progress), ESearchingState_Running);
  EXPECT_EQ(progress, 25);
  EXPECT_TRUE(format.FormatStop());
  EXPECT_EQ(format.GetFormatProcess(progress), ESearchingState_Failed);

  // A stopped run can be started again without another FormatOpen.
  ASSERT_TRUE(format.FormatStart());
  EXPECT_TRUE(test::Eventually([&] { return format.GetFormatProcess(progress) == ESearchingState_Finished; }));
  EXPECT_EQ(progress, 100);
  EXPECT_TRUE(format.FormatClose());
  EXPECT_FALSE(format.FormatStart());
}

TEST(HddFormat, ClearsALocalFolderOnlyWhenItIsMarkedAsASimulatedDisk) {
  const test::ScratchFolder scratch;
  scratch.Write("ordinary/letter.txt", "keep");
  scratch.Write("disk/.simulated-recorder-disk", "");
  scratch.Write("disk/day/clip", "drop");
  // The target is relative to the link's own folder, so it leads from disk to ordinary.
  std::filesystem::create_directory_symlink("../ordinary", scratch.Native("disk/link"));

  CHddFormat format;
  SDataFileDvrGroupItem item;
  // No marker, a link, a missing folder and an empty path. Each refused FormatOpen must also leave
  // FormatStart without a target.
  for (const CString& path : {scratch.Path("ordinary"), scratch.Path("disk/link"), scratch.Path("missing"), {}}) {
    item.sData = path;
    EXPECT_FALSE(format.FormatOpen(&item)) << path;
    EXPECT_FALSE(format.FormatStart());
  }

  item.sData = scratch.Path("disk");
  ASSERT_TRUE(format.FormatOpen(&item) && format.FormatStart());
  int progress = 0;
  EXPECT_TRUE(test::Eventually([&] { return format.GetFormatProcess(progress) == ESearchingState_Finished; }));
  EXPECT_EQ(progress, 100);
  // The marker stays, and clearing removes the link without following it, so the letter survives.
  EXPECT_THAT(scratch.List(),
              ElementsAre("disk/", "disk/.simulated-recorder-disk", "ordinary/", "ordinary/letter.txt"));
}

TEST(HddFormat, AnUnknownStateCountsAsRunning) {
  struct OddDisk : CProviderNetSearchFile {
    int FormatOpen(int, CProviderNetDevice*, const char*) override { return 1; }
    int FormatStart() override { return 1; }
    int FormatStop() override { return 1; }
    int FormatClose() override { return 1; }
    // 5 is not a state the caller knows, so it must be traced and reported as running.
    int GetFormatProcess(int&) override { return 5; }
  };
  struct : CProviderFactory {
    std::unique_ptr<CProviderNetSearchFile> CreateNetSearchFile(CHubListen&) override {
      return std::make_unique<OddDisk>();
    }
  } factory;
  const test::TraceCapture trace;
  CDVRHub::SetProviderFactory(&factory);
  int progress = 0;
  EXPECT_EQ(CHddFormat().GetFormatProcess(progress), ESearchingState_Running);
  // The factory is a local object, so the hub must let go of it before the test returns.
  CDVRHub::SetProviderFactory(nullptr);
  EXPECT_THAT(trace.Text(), HasSubstr("\n Qv_SearchDay: 未知返回命令 5  "));
}

}  // namespace
}  // namespace dqv
