#include "dqv/model/datachannelgroup.h"
#include "dqv/model/datapatrol.h"
#include "dqv/model/iomanager.h"
#include "support/filefault.h"
#include "support/scratchenvironment.h"
#include "testing.h"

namespace dqv {
namespace {

void AddGroup(CDataChannelGroup& groups, const CString& id, const CString& name, const std::vector<CString>& members) {
  groups.AddData({{.sId = id, .name = name}});
  for (const CString& member : members) {
    SDataChannelGroupItem item{{.sId = member, .name = member}};
    groups.AddItem(id, &item);
  }
}

CString Describe(const CDataChannelGroup& groups) {
  CString text;
  for (const SDataChannelGroup& group : groups) {
    text += Formatted("<%s|%s>", group.sId, group.name);
    for (const SDataChannelGroupItem& member : *group.pItems) text += '(' + member.sId.Bytes() + ')';
  }
  return text;
}

CString Describe(const CDataPatrol& patrols) {
  CString text;
  for (int index = 0; index < patrols.GetCount(); ++index) {
    const CDataPatrolItem& tour = *patrols.GetDataExByIndex(index);
    text += Formatted("<%s|%d>", tour.GetName(), tour.GetTimer());
    for (int stop = 0; stop < tour.GetCount(); ++stop) text += "(" + tour.GetChannelGroup(stop) + ')';
  }
  return text;
}

class IniTables : public testing::Test {
 protected:
  test::ScratchFolder scratch;
  const CString path = scratch.Path("channelGroup.ini");
  CDataChannelGroup groups;
  CDataPatrol patrols;

  /// The file gives the tables back as they are.
  void ExpectReadBack() const {
    CDataChannelGroup groupsRead;
    groupsRead.ReadFile(path);
    EXPECT_EQ(Describe(groupsRead), Describe(groups));
    CDataPatrol patrolsRead;
    patrolsRead.Read(path);
    EXPECT_EQ(Describe(patrolsRead), Describe(patrols));
  }
};

TEST_F(IniTables, AFileThatCouldNotBeReadIsKeptInPlace) {
  const std::string text = "[ChannelGroup]\r\nGate;7=a_0;\r\n";
  scratch.Write("channelGroup.ini", text);
  {
    const auto fault = test::FileFault::AtFirst("read");
    groups.ReadFile(path);
  }
  // It may be sound, so the empty tables that its failed read left must not take its place.
  groups.WriteFile(path);
  EXPECT_EQ(scratch.Read("channelGroup.ini"), text);
  EXPECT_FALSE(scratch.Has("channelGroup.ini.damaged"));
}

TEST_F(IniTables, GroupsAndPatrolsReplaceOnlyTheirOwnSections) {
  scratch.Write("channelGroup.ini", "[ChannelGroup]\r\nStale;1=a_0;\r\n[Other]\r\nk=v\r\n");
  AddGroup(groups, "7", "大门誠"_ansi, {"dvr1_0", "dvr1_3", "dvr1_0"});
  AddGroup(groups, "9", "Empty", {});
  CDataPatrolItem* night = patrols.AddData("夜间"_ansi);
  night->SetTimer(30);
  for (const char* group : {"x", "7", "x", "9"}) night->AddData(group);
  night->Delete("x");
  patrols.AddData("Day");
  EXPECT_EQ(patrols.AddData("Day"), nullptr);

  patrols.Write(path);
  groups.WriteFile(path);
  EXPECT_EQ(CString(scratch.Read("channelGroup.ini")),
            "[ChannelGroup]\r\n大门誠;7=dvr1_0;dvr1_3;\r\nEmpty;9=\r\n[Other]\r\nk=v\r\n"
            "[Patrol]\r\n夜间=30;7;9;\r\nDay=60;\r\n"_ansi);
}

TEST_F(IniTables, AHandWrittenFileAddsToWhatIsThere) {
  scratch.Write("channelGroup.ini",
                "[patrol]\nKept=1;2;\nBare=\nOdd=x;7\nbare=15;\n"
                "[ChannelGroup]\n大门;7;more = a_0;b_1\nAgain;7=b_1;;c_2;\nstray line\nNo id=d_0;"_ansi);
  patrols.AddData("Kept");
  patrols.Read(path);
  EXPECT_EQ(Describe(patrols), "<Kept|60><Bare|60><Odd|0>(7)<bare|15>");

  groups.ReadFile(path);
  ASSERT_EQ(groups.GetCount(), 2);
  const CString generated = groups.GetDataByIndex(1)->sId;
  EXPECT_EQ(generated.GetLength(), 8);
  EXPECT_EQ(Describe(groups), "<7|大门>(a_0)(b_1)(c_2)<"_ansi + generated + "|No id>(d_0)");
  const SDataChannelGroupItem& member = *groups.GetData("7")->pItems->GetData("b_1");
  EXPECT_TRUE(member.name == "b_1" && member.dataType == 3 && member.parent == nullptr);
}

TEST_F(IniTables, TwinSectionsReadAsOneAndAreSavedAsOne) {
  scratch.Write("channelGroup.ini",
                "[ChannelGroup]\r\nGate;7=a_0;\r\n[Patrol]\r\nNight=30;7;\r\n"
                "[channelgroup]\r\nYard;8=b_0;\r\nGate;7=c_0;\r\n[PATROL]\r\nDay=20;8;\r\n");
  groups.ReadFile(path);
  patrols.Read(path);
  EXPECT_EQ(Describe(groups), "<7|Gate>(a_0)<8|Yard>(b_0)");
  EXPECT_EQ(Describe(patrols), "<Night|30>(7)<Day|20>(8)");
  groups.WriteFile(path);
  patrols.Write(path);
  EXPECT_EQ(scratch.Read("channelGroup.ini"),
            "[ChannelGroup]\r\nGate;7=a_0;\r\nYard;8=b_0;\r\n[Patrol]\r\nNight=30;7;\r\nDay=20;8;\r\n");
}

TEST_F(IniTables, AwkwardTextsAndLongListsSurvive) {
  std::vector<CString> texts = {"a;b", "a=b", "[a]", ";a", "a\r\n[Patrol]", "@esc@a%3Bb"};
  for (int i = 0; i < 200; ++i) texts.push_back(Formatted("recorder%d_0", i));
  for (int i = 0; i < 7; ++i) {
    const CString name = i < 6 ? texts[i] : " ";
    AddGroup(groups, texts[i], name, texts);
    CDataPatrolItem* tour = patrols.AddData(name);
    for (const CString& text : texts) tour->AddData(text);
  }
  groups.GetDataByIndex(0)->name.Empty();
  groups.WriteFile(path);
  patrols.Write(path);
  groups.GetDataByIndex(0)->name = texts[0];

  ExpectReadBack();
}

TEST_F(IniTables, EdgeBlanksSurviveAndOnlyTheyAreEscaped) {
  AddGroup(groups, "7 ", " Gate", {" dvr_0", "dvr_1 ", "dvr 2_0"});
  AddGroup(groups, "\t8", "Yard ", {});
  AddGroup(groups, "9", "Plain name", {"a b_0"});
  CDataPatrolItem* night = patrols.AddData(" Night ");
  night->SetTimer(30);
  night->AddData("7 ");
  night->AddData("\t8");
  patrols.AddData("Day shift")->AddData("9");
  groups.WriteFile(path);
  patrols.Write(path);
  EXPECT_THAT(scratch.Read("channelGroup.ini"),
              testing::AllOf(HasSubstr("\r\nPlain name;9=a b_0;\r\n"), HasSubstr("\r\nDay shift=60;9;\r\n")));

  ExpectReadBack();
}

TEST_F(IniTables, AFailedSaveLeavesEachSectionOldOrNew) {
  AddGroup(groups, "2", "New", {"b_0"});
  patrols.AddData("New");
  for (int call = 0;; ++call) {
    scratch.Write("channelGroup.ini", "[ChannelGroup]\r\nOld;1=\r\n[Patrol]\r\nOld=1;\r\n");
    const auto fault = test::FileFault::AtCall(call);
    groups.WriteFile(path);
    patrols.Write(path);
    EXPECT_THAT(scratch.Read("channelGroup.ini"),
                testing::MatchesRegex(".ChannelGroup.\r\n(Old;1=|New;2=b_0;)\r\n.Patrol.\r\n(Old=1;|New=60;)\r\n"));
    if (!fault.HasStruck()) break;
  }
}

TEST_F(IniTables, CopiesOwnTheirMembersAndTours) {
  AddGroup(groups, "7", "Gate", {"a_0"});
  patrols.AddData("Night")->AddData("7");
  CDataChannelGroup groupsCopy;
  groupsCopy = CDataChannelGroup(groups);
  CDataPatrol patrolsCopy;
  patrolsCopy = CDataPatrol(patrols);
  groups.GetData("7")->pItems->Delete();
  groups.Delete();
  patrols.GetDataEx("Night")->Clear();
  patrols.DeleteData("Night");

  EXPECT_EQ(patrols.GetDataEx("Night"), nullptr);
  EXPECT_EQ(Describe(groupsCopy) + Describe(patrolsCopy), "<7|Gate>(a_0)<Night|60>(7)");
  EXPECT_EQ(groupsCopy.GetData("7")->pItems->GetData("a_0")->parent, groupsCopy.GetData("7"));
}

TEST_F(IniTables, CopiesThroughTheStoreTypeOutliveTheirSource) {
  auto source = std::make_unique<CDataChannelGroup>();
  AddGroup(*source, "7", "Gate", {"a_0", "a_1"});
  auto tours = std::make_unique<CDataPatrol>();
  tours->AddData("Night")->AddData("7");
  const auto groupsCopy = std::make_unique<CBaseDataInfo<SDataChannelGroup>>(*source);
  const auto patrolsCopy = std::make_unique<CBaseDataInfo<SDataPatrol>>(*tours);
  CBaseDataInfo<SDataChannelGroup> groupsAssigned;
  groupsAssigned = *source;
  CBaseDataInfo<SDataPatrol> patrolsAssigned;
  patrolsAssigned = *tours;
  source.reset();
  tours.reset();

  for (const CBaseDataInfo<SDataChannelGroup>* copy : {groupsCopy.get(), &groupsAssigned}) {
    const SDataChannelGroup& group = *copy->Find("7");
    ASSERT_NE(group.pItems, nullptr);
    EXPECT_EQ(group.pItems->GetCount(), 2);
    EXPECT_EQ(group.pItems->Find("a_1")->parent, &group);
  }
  for (const CBaseDataInfo<SDataPatrol>* copy : {patrolsCopy.get(), &patrolsAssigned}) {
    const CDataPatrolItem& tour = *copy->Find("Night")->pPatrolItem;
    EXPECT_EQ(tour.GetName() + tour.GetChannelGroup(0), "Night7");
  }
}

TEST(ChannelGroupItem, AnIdWithoutARecorderStillGivesItsChannel) {
  for (const auto& [id, expected] : {std::pair{"dvr_a_2", "dvr_a/2"}, {"_3", "/3"}, {"12", "/12"}, {"abc", "/0"}}) {
    CString dvr = "stale";
    int channel = -1;
    CDataChannelGroupItem::GetDvrIdAndChannel(id, dvr, channel);
    EXPECT_EQ(Formatted("%s/%d", dvr, channel), expected);
  }
}

TEST(IoNames, ComeFromTheSettingsAndMergeWithAFile) {
  const test::ScratchEnvironment scratch("[IO]\nIN1=Door\nIN2=\nstray line\n");
  CIOManager io;
  EXPECT_EQ(io.GetFullName("IN1") + io.GetFullName("IN2") + io.GetFullName("IN9"), "IN1(Door)IN2(IN2)IN9()");
  io.WriteFile(scratch.Path("io.ini"));
  EXPECT_FALSE(scratch.Has("io.ini"));

  io.ReadFile(scratch.Write("io.ini", "[Data]\r\nOUT1=喇叭\r\nIN1=Gate\r\nIN1=Twin\r\n"_ansi));
  CString key;
  CString name;
  EXPECT_TRUE(io.GetData(2, key, name) && key == "OUT1" && name == "喇叭"_ansi);
  EXPECT_TRUE(!io.GetData(io.GetCountIo(), key, name) && key.IsEmpty() && name.IsEmpty());

  io.DeleteName("OUT1");
  io.SetName("IN1", io.GetName("IN1") + "门"_ansi);
  io.AddName("a=b", "two\nlines");
  io.WriteFile(scratch.Path("io.ini"));
  EXPECT_EQ(CString(scratch.Read("io.ini")),
            "[Data]\r\nOUT1=喇叭\r\nIN1=Gate门\r\nIN1=Twin\r\nIN2=IN2\r\n@esc@a%3Db=@esc@two%0Alines\r\n"_ansi);
}

TEST(IoNames, KeysThatDifferInCaseStayApartOnTheWayBack) {
  const test::ScratchEnvironment scratch;
  const std::string text = "[Data]\r\nIN1=Door\r\nin1=Window\r\n; kept\r\nIn1 = Gate\r\n";
  CIOManager io;
  io.ReadFile(scratch.Write("io.ini", text));
  EXPECT_EQ(io.GetName("IN1") + io.GetName("in1") + io.GetName("In1"), "DoorWindowGate");
  io.WriteFile(scratch.Path("io.ini"));
  EXPECT_EQ(scratch.Read("io.ini"), text);

  io.SetName("in1", "Hall");
  io.AddName("iN1", "Yard");
  io.WriteFile(scratch.Path("io.ini"));
  EXPECT_EQ(scratch.Read("io.ini"), "[Data]\r\nIN1=Door\r\nin1=Hall\r\n; kept\r\nIn1 = Gate\r\niN1=Yard\r\n");
}

}  // namespace
}  // namespace dqv
