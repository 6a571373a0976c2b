/*
 * Covers the data store as a whole: how record kinds relate, lookups, the default folder,
 * observers, and per-user files. Most tests fill the store in memory and query it. The file tests
 * write settings into the scratch store, call Restart() to load them, then SaveUserData(), and
 * compare the exact text, so loading and saving are checked together.
 */
#include "fixture.h"
#include "support/filefault.h"

namespace dqv {
namespace {

using Store = StoreFixture;

TEST_F(Store, KnowsEachKindsChildFamilyAndTable) {
  CString sons;
  CString families;
  CString tables;
  // Runs one past the known kinds at both ends, so that values without a meaning are covered too.
  for (int number = -1; number <= 14; ++number) {
    const auto kind = static_cast<EQvDataType>(number);
    sons += Formatted("%d ", CQvDataInfo::GetSonType(kind));
    families += Formatted("%d", CQvDataInfo::GetTypeMain(kind));
    if (store.GetDataList(kind) != nullptr) tables += Formatted("%d ", kind);
  }
  // The first entry is for kind -1, so an entry's position is its kind plus one. This gives three
  // chains: 0 to 1 to 2 to 3, 4 to 5 to 6, and 8 to 9 to 10.
  EXPECT_EQ(sons, "-1 1 2 3 -1 5 6 -1 -1 9 10 -1 -1 -1 -1 -1 ");
  // One digit per kind: the chain from 0 is family 3, the one from 4 is family 1, the one from 8
  // is family 2, and 0 means no family.
  EXPECT_EQ(families, "0333311102220000");
  // Kinds 3, 4 and 8 belong to a family but have no list of their own.
  EXPECT_EQ(tables, "0 1 2 5 6 9 10 ");
}

TEST_F(Store, FindsRecordsCarsAndMainRecorders) {
  store.Test();
  SDataCarInfo* car = nullptr;
  SDataDeviceInfo* recorder = nullptr;
  ASSERT_TRUE(store.GetCarAndMainDvr("B4", EQvDataType_Car, car, recorder));
  EXPECT_EQ(Formatted("%s %s %d", car->parent->name, recorder->sIp, recorder->nOnline), "Group dns:00997 0");
  ASSERT_TRUE(store.GetCarAndMainDvr("dns:00993", EQvDataType_Device, car, recorder));
  EXPECT_EQ(Formatted("%s %d", car->sId, recorder->nOnline), "A1 1");
  EXPECT_EQ(store.GetData("A1", EQvDataType_Car), car);

  store.GetDataList(EQvDataType_Device)->DeleteData("dns:00993");
  // A car whose recorder is gone is still found; only the recorder comes back null, so callers
  // must check it even on success.
  EXPECT_TRUE(store.GetCarAndMainDvr("A1", EQvDataType_Car, car, recorder) && recorder == nullptr);
  // On failure the car left from the previous call is cleared.
  EXPECT_FALSE(store.GetCarAndMainDvr("Group", EQvDataType_Group, car, recorder) || car != nullptr);
  EXPECT_FALSE(store.GetCarAndMainDvr("A1", EQvDataType_Device, car, recorder));
}

TEST_F(Store, MarksOneDefaultFolder) {
  SDataFileDvrGroup* a = store.m_dataDirGroup.AddData("a", EQvDataType_Folder);
  SDataFileDvrGroup* b = store.m_dataDirGroup.AddData("b", EQvDataType_Folder);
  store.SetDirDefault(a);
  store.SetDirDefault(b);
  // The mark is a "* " prefix on the name: a has lost it again and is plain "a", while b has
  // become "* b".
  EXPECT_EQ(a->name + b->name, "a* b");
  store.SetDirDefault(nullptr);
  EXPECT_EQ(b->name, "b");
}

TEST_F(Store, ObserversAreAskedInOrderUntilOneRefuses) {
  struct Observer : CQvDataInfoObserver {
    Observer(char letter, CString& log) : name(letter), heard(log) {}
    int DataChange(EQvDataType, EQvDataCmdType, CString id) override {
      heard += Formatted("%c:%s ", name, id);
      // Each observer removes itself while the store is still going through its observers, which
      // must not make it skip the next one.
      CQvDataInfo::GetData()->DelObject(this);
      return 0;
    }
    int DataChangeBefore(EQvDataType type, EQvDataCmdType command, CString) override {
      heard += Formatted("%c?%d,%d ", name, type, command);
      // Only b refuses, so c, which was added after it, is never asked.
      return name != 'b';
    }
    char name;
    CString& heard;
  };
  CString heard;
  CQvDataInfoObserver indifferent;
  Observer a('a', heard);
  Observer b('b', heard);
  Observer c('c', heard);
  // Observer a is added twice on purpose, and is then asked twice.
  for (auto* observer : std::array<CQvDataInfoObserver*, 5>{&indifferent, &a, &a, &b, &c}) store.AddObject(observer);

  // The result is 1 even though b refuses, unlike the direct DataChangeBefore() call below, which
  // returns 0.
  EXPECT_EQ(store.RefreshHdd(), 1);
  EXPECT_EQ(store.DataChangeBefore(EQvDataType_Car, EQvDataCmdType_Refresh, ""), 0);
  store.DataChange(EQvDataType_Car, EQvDataCmdType_Refresh, "x");
  // Only the indifferent observer is left, and it agrees by default. Nothing more is logged, which
  // shows that one DelObject() call removed both entries of a.
  EXPECT_EQ(store.DataChangeBefore(EQvDataType_Car, EQvDataCmdType_Refresh, ""), 1);
  EXPECT_EQ(heard, "a?5,3 a?5,3 b?5,3 a?1,3 a?1,3 b?1,3 a:x b:x c:x ");
}

TEST_F(Store, UserDataComesBackWithoutWhatPointsAtNothing) {
  AddBus("R_1");
  // The recorder has to be on disk, because Restart() forgets what is in memory and the group's
  // channel needs it to resolve.
  store.WriteData();
  scratch.Write("config/Local/admin/channelGroup.ini",
                "[ChannelGroup]\nGate;7=gone_0;R_1_2;\n[Patrol]\nNight=30;9;7;9;9;7;\n");
  scratch.Write("config/config.ini",
                "[ClipDir]\nany=\\clips\\\n[HddDir]\nx=\\mnt\\a\ny=\\MNT\\A\n[hdddir]\nz=\\mnt\\b\n");
  Restart();
  store.SaveUserData();
  // gone_0 names no recorder and is dropped. In the patrol, group 9 does not exist and goes, while
  // both visits to group 7 stay, so repeats are allowed; the leading 30 is kept.
  EXPECT_EQ(scratch.Read("config/Local/admin/channelGroup.ini"),
            "[ChannelGroup]\r\nGate;7=R_1_2;\r\n[Patrol]\r\nNight=30;7;7;\r\n");
  // Paths are upper-cased on loading, which makes x and y the same disk, saved once. Section names
  // match in any case, so z joins them. The keys are renumbered.
  EXPECT_EQ(scratch.Read("config/config.ini"),
            "[ClipDir]\r\nD2=\\CLIPS\\\r\n[HddDir]\r\nD0=\\MNT\\A\r\nD1=\\MNT\\B\r\n");

  // The id splits at its last underscore into recorder R_1 and channel 2. The name counts channels
  // from one, hence _3.
  EXPECT_EQ(store.m_dataChannelGroup.GetData("7")->pItems->GetData("R_1_2")->name, "car of R_1(R_1)_3");
  EXPECT_EQ(store.GetData("\\CLIPS\\", EQvDataType_Folder)->parent->dataType, EQvDataType_Folder_Main);
  EXPECT_EQ(store.GetData("\\MNT\\A", EQvDataType_Hdd_Item)->parent->sId, "Sys_Hdd_Local");
  // The disks' parent is reachable through them but cannot be looked up by its id.
  EXPECT_EQ(store.GetData("Sys_Hdd_Local", EQvDataType_Hdd), nullptr);
}

TEST_F(Store, EveryUserFileThatCannotBeSavedIsTraced) {
  Restart();
  SDataChannelGroup group;
  CDataChannelGroup::InitData(group);
  group.sId = "7";
  store.m_dataChannelGroup.AddData(group);
  store.m_dataPatrol.AddData("Night");
  store.m_dataDirGroup.AddData("\\CLIPS\\", EQvDataType_Folder);
  SDataFileDvrGroupItem disk;
  disk.sId = disk.sData = "\\MNT\\A";
  store.m_dataHddItemPc.AddData(disk);

  const test::TraceCapture trace;
  {
    const auto fault = test::FileFault::FullDisk();
    // Saves four lists into two files. A failed one must not stop those after it, so four messages
    // are expected, in saving order.
    store.SaveUserData();
  }
  const std::string groups = AnsiToUtf8(Formatted("cannot save %s", CDataEnvironment::GetData()->GetPathUser())).str();
  const std::string settings =
      AnsiToUtf8(Formatted("cannot save %s", CDataEnvironment::GetData()->GetPathConfigMain())).str();
  EXPECT_EQ(trace.Text(), "\nQv_File: " + groups + "channelGroup.ini: No space left on device " +      // the patrols
                              "\nQv_File: " + settings + "config.ini: No space left on device " +      // ClipDir
                              "\nQv_File: " + groups + "channelGroup.ini: No space left on device " +  // the groups
                              "\nQv_File: " + settings + "config.ini: No space left on device ");      // HddDir
  // A failed save leaves no partial file behind.
  EXPECT_FALSE(scratch.Has("config/Local/admin/channelGroup.ini"));
}

TEST_F(Store, FoldersKeepTheirEdgeBlanks) {
  // A value starting with @esc@ has its edge characters percent-encoded: %20 is a blank and %22 a
  // quote. The text must come back unchanged after a load and a save.
  const std::string settings = "[ClipDir]\r\nD2=@esc@%20\\CLIPS%20\r\nD3=@esc@%22\\Q%22\r\n";
  scratch.Write("config/config.ini", settings);
  Restart();
  EXPECT_NE(store.GetData(" \\CLIPS ", EQvDataType_Folder), nullptr);
  store.SaveUserData();
  EXPECT_EQ(scratch.Read("config/config.ini"), settings);
}

}  // namespace
}  // namespace dqv
