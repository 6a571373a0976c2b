#include "dqv/model/datachannelinfo.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/model/datafiledvrgroup.h"
#include "dqv/model/datagroupinfo.h"
#include "dqv/model/datamap2overlayinfo.h"
#include "testing.h"

namespace dqv {
namespace {

using FolderStore = CBaseDataInfo<SDataFileDvrGroup>;

template <class T = SDataFileDvrGroup>
T Keyed(const CString& sId) {
  T record;
  record.sId = sId;
  return record;
}

FolderStore StoreOf(std::initializer_list<const char*> keys) {
  FolderStore store;
  for (const char* key : keys) store.AddData(Keyed(key));
  return store;
}

TEST(RecordStore, NumbersRecordsAndFillsWhatIsEmpty) {
  FolderStore store = StoreOf({"a", "", "A"});
  EXPECT_THAT(store.GetKeys(), ElementsAre("a", "1", "A"));
  EXPECT_EQ(store.GetData(2)->name, "A");

  const test::TraceCapture trace;
  EXPECT_EQ(store.AddData(Keyed("a")), 0);
  EXPECT_THAT(trace.Text(), HasSubstr("\n\rCMS_Clent_error: the same sid"));

  EXPECT_EQ(store.DeleteData(store.GetData(1)->sId), 1);
  EXPECT_EQ(store.DeleteData("1"), 0);
  EXPECT_EQ(store.GetData(1), nullptr);
  EXPECT_EQ(store.GetDataByIndex(1)->id, 2);
  EXPECT_FALSE(store.GetDataByIndex(-1) || store.GetDataByIndex(2) || store.GetData(""));
  store.AddData(Keyed("b"));
  EXPECT_EQ(store.GetData("b")->id, 3);

  store.Delete();
  store.AddData(Keyed(""));
  EXPECT_THAT(store.GetKeys(), ElementsAre("0"));
}

TEST(RecordStore, ANumberGivenTwiceStaysWithTheOlderRecord) {
  FolderStore store = StoreOf({"old"});
  store.Init();
  store.AddData(Keyed("new"));
  EXPECT_EQ(store.GetData("new")->id, 0);
  EXPECT_EQ(FolderStore(store).GetData(0L)->sId, "old");
  store.DeleteData("new");
  ASSERT_NE(store.GetData(0L), nullptr);
  EXPECT_EQ(store.GetData(0L)->sId, "old");
}

TEST(RecordStore, AnOverwrittenRecordLeavesEveryIndex) {
  FolderStore store = StoreOf({"a", "b"});
  *store.GetData("b") = Keyed("other");
  EXPECT_EQ(store.DeleteData("b"), 1);
  EXPECT_EQ(store.GetData(1), nullptr);
  EXPECT_THAT(store.GetKeys(), ElementsAre("a"));
}

TEST(RecordStore, ACopyOutlivesItsSource) {
  FolderStore copy = StoreOf({"replaced"});
  {
    FolderStore source = StoreOf({"z", "gone", "a"});
    source.DeleteData("gone");
    source.GetData("a")->sPath = "path";
    copy = source;
    source.GetData("a")->sPath = "changed";
  }
  copy.AddData(Keyed(""));
  EXPECT_THAT(copy.GetKeys(), ElementsAre("z", "a", "3"));
  EXPECT_EQ(copy.GetData(2), copy.GetDataByIndex(1));
  EXPECT_EQ(copy.GetData(2)->sPath, "path");
}

TEST(RecordStore, ReadsACountedSeriesUntilTheHookThrows) {
  struct Table : FolderStore {
    using FolderStore::Read;
    void Read(CFile* file, SDataFileDvrGroup& folder) override {
      char letter = 0;
      if (file->Read(&letter, 1) == 0) throw std::runtime_error("end");
      folder.sId += letter;
    }
  } table;
  const test::ScratchFolder scratch;
  CFile tooShort(scratch.Write("short", "\x05"));
  table.ReadFile(&tooShort);
  CFile file(scratch.Write("image", "\x05\0\0\0ab"sv));
  table.ReadFile(&file);
  EXPECT_THAT(table.GetKeys(), ElementsAre("a", "b"));
}

TEST(RecordStore, ACountReadsNoFurtherThanTheData) {
  struct Table : FolderStore {
    using FolderStore::Read;
    void Read(CFile* file, SDataFileDvrGroup& folder) override {
      char letter = 0;
      if (file->Read(&letter, 1) == 1) folder.sId += letter;
    }
  } table;
  const test::ScratchFolder scratch;
  CFile image(scratch.Write("image", "\377\377\377\177ab"sv));
  table.ReadFile(&image);
  EXPECT_THAT(table.GetKeys(), ElementsAre("a", "b"));

  // Records without an image take no bytes, so a count alone cannot make them up.
  for (const std::string_view bytes : {"\x80\x84\x1E\0"sv, "\x80\x84\x1E\0junk"sv}) {
    FolderStore store;
    CFile file(scratch.Write("count", bytes));
    store.ReadFile(&file);
    EXPECT_EQ(store.GetCount(), 0) << bytes.size();
  }
}

TEST(Tables, WrappersAnswerAsCallersExpect) {
  CDataGroupInfo groups;
  auto group = Keyed<SDataGroupInfo>("g");
  group.type = -5;
  EXPECT_EQ(groups.AddData(group)->type, 0);
  EXPECT_EQ(group.type, 0);
  EXPECT_EQ(groups.AddData(group), nullptr);
  CDataGroupInfo::InitData(group);
  EXPECT_EQ(groups.AddData(group), nullptr);
  EXPECT_EQ(groups.GetData("1")->dataType, 0);

  CDataCarInfo cars;
  SDataCarInfo car;
  CDataCarInfo::InitData(car);
  EXPECT_EQ(cars.AddData(car), nullptr);
  EXPECT_EQ(cars.GetData("0")->dataType, 1);

  CDataMap2OverlayInfo overlays;
  auto overlay = Keyed<SDataMap2OverlayInfo>("o");
  EXPECT_EQ(overlays.AddData(overlay), &overlay);
  EXPECT_EQ(overlays.AddData(overlay), nullptr);
}

TEST(Tables, ChannelIdsSplitAtTheLastUnderscore) {
  const auto split = [](const CString& id) {
    CString dvr = "untouched";
    int channel = 9;
    const int result = CDataChannelInfo::GetId(id, dvr, channel);
    return Formatted("%d %s %d", result, dvr, channel);
  };
  EXPECT_EQ(split(CDataChannelInfo::SetId("dvr_7", -3)), "1 dvr_7 -3");
  EXPECT_EQ(split("a_"), "1 a 0");
  EXPECT_EQ(split("_3"), "0 untouched 9");
  EXPECT_EQ(split("a\x81_"), "0 untouched 9");  // The second byte of a character.
}

TEST(Tables, FoldersGoUnderTheClipRootAndItemsUnderTheirParent) {
  CDataFileDvrGroup folders;
  EXPECT_EQ(folders.AddData("\\early", EQvDataType_Folder)->parent, nullptr);
  SDataFileDvrGroup* root = folders.AddData("", EQvDataType_Folder_Main);
  EXPECT_EQ(folders.GetMainFolderRcordMain(), nullptr);
  const SDataFileDvrGroup* recordings = folders.AddData("\\Rec", EQvDataType_Folder_Record);
  EXPECT_EQ(folders.GetMainFolderRcordMain(), recordings);
  EXPECT_EQ(recordings->parent, nullptr);
  EXPECT_EQ(folders.AddData("\\Clip", EQvDataType_Folder)->parent, root);
  folders.FindPath("\\Clip")->sPath = "\\Moved";
  EXPECT_FALSE(folders.AddData("\\Moved", EQvDataType_Folder) || folders.FindPath("\\moved") || folders.FindPath(""));

  CDataFileDvrGroupItem items;
  const SDataFileDvrGroupItem* item = items.AddData(root, "D", "data", EQvDataType_Hdd_Item, 8);
  EXPECT_EQ(Formatted("%s %s %s %d %d", item->sId, item->name, item->sData, item->dataType, item->nData),
            "1_D D data 6 8");
  EXPECT_EQ(items.GetData("1", "D"), item);
  EXPECT_EQ(items.AddData(nullptr, "D", "", EQvDataType_Hdd_Item, 0), nullptr);
  EXPECT_EQ(items.Delete("1", "D"), 1);
  EXPECT_EQ(items.GetCount(), 0);
}

class Recorders : public testing::Test {
 protected:
  SDataDeviceInfo* Add(const CString& sId, SBaseDataInfo* parent) {
    SDataDeviceInfo recorder;
    CDataDeviceInfo::InitData(recorder);
    recorder.sId = sId;
    recorder.parent = parent;
    return recorders.AddData(recorder);
  }

  SDataCarInfo car{{.sId = "car", .name = "A1", .dataType = EQvDataType_Car}};
  CDataDeviceInfo recorders;
};

TEST_F(Recorders, KeepTheirCarCurrent) {
  SDataCarInfo otherCar = car;
  SDataGroupInfo group;
  CDataGroupInfo::InitData(group);
  EXPECT_FALSE(Add("loose", nullptr) || Add("misplaced", &group));
  Add("other", &otherCar);
  const SDataDeviceInfo* first = Add("", &car);
  const SDataDeviceInfo* second = Add("b", &car);
  SDataDeviceInfo* third = Add("c", &car);
  EXPECT_EQ(Add("c", &car), nullptr);
  EXPECT_EQ(recorders.GetCount(), 6);
  EXPECT_EQ(Formatted("%s %d %d %d", first->sIp, first->dataType, first->nOnline, first->nServerPort), "3 2 -1 17891");
  EXPECT_EQ(std::pair(car.dvrCount, car.mainDvr->sId), std::pair(3, CString("3")));

  recorders.DeleteData("3");
  EXPECT_EQ(car.mainDvr, second);
  recorders.DeleteData("b");
  EXPECT_EQ(car.mainDvr, third);
  recorders.DeleteData("c");
  EXPECT_TRUE(car.dvrCount == 0 && car.mainDvr == nullptr);
  EXPECT_TRUE(recorders.DeleteData("loose") && recorders.DeleteData("misplaced") && !recorders.DeleteData("c"));
}

TEST_F(Recorders, TheBaseViewDeletesProperlyButTakesNoBareRecord) {
  const SDataDeviceInfo* recorder = Add("a", &car);
  CBaseDataInfo<SBaseDataInfo>& view = recorders;
  CBaseDataInfo<SBaseDataInfo> bare;
  EXPECT_EQ(bare.AddData(Keyed("bare")), 1);
  EXPECT_EQ(view.AddData(Keyed("bare")), 0);
  view = bare;
  EXPECT_THAT(view.GetKeys(), ElementsAre("a"));
  EXPECT_EQ(view.GetData("a"), recorder);
  EXPECT_EQ(view.DeleteData("a"), 1);
  EXPECT_EQ(car.dvrCount, 0);
}

TEST_F(Recorders, AreNamedByTheHookInForce) {
  SDataDeviceInfo* front = Add("Front", &car);
  EXPECT_EQ(CDataDeviceInfo::GetName(front), "A1(Front)");
  EXPECT_EQ(CDataDeviceInfo::GetNameSimple(front), "A1");
  EXPECT_EQ(CDataDeviceInfo::GetName(Add("A1", &car)), "A1");
  recorders.SetChannelName("Front_0", "Door");
  EXPECT_EQ(recorders.GetChannelName("Front", 0), "Door");
  EXPECT_EQ(recorders.GetChannelName("Front_31"), "32");
  for (const char* id : {"Front_32", "Front_-1", "Rear_0", "Front"}) {
    recorders.SetChannelName(id, "lost");
    EXPECT_EQ(recorders.GetChannelName(id), "") << id;
  }

  struct : IDataDeviceInfoMsg {
    CString IDataDeviceInfoMsg_GetName(SDataDeviceInfo* recorder) override { return "my " + recorder->sId; }
  } hook;
  CDataDeviceInfo::s_pIDataDeviceInfoMsg = &hook;
  const CDataDeviceInfo later;
  EXPECT_EQ(CDataDeviceInfo::GetName(front), "my Front");
  CDataDeviceInfo::s_pIDataDeviceInfoMsg = nullptr;
  front->parent = nullptr;
  EXPECT_EQ(CDataDeviceInfo::GetName(front), "Front");
}

}  // namespace
}  // namespace dqv
