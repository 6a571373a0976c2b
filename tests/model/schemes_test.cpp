/*
 * Checks patrol steps on their own and whole schemes in memory and on disk. The fixture builds a
 * manager, a scheme and its steps, writes them to a scratch folder, and compares the bytes or
 * reads them back. Reading adds to what the manager already holds, and a failed read changes what
 * the next write does with the file, so the order of reads and writes matters.
 */
#include "dqv/model/datapatrolsmanager.h"
#include "support/filefault.h"
#include "testing.h"

namespace dqv {
namespace {

using Ids = std::vector<CString>;

void SetLists(CDataPatrol_Item& step, const Ids& devices, const Ids& windows) {
  step.SetDeviceId(&devices);
  step.SetWindowsId(&windows);
}

Ids DevicesOf(const CDataPatrol_Item& step) {
  Ids ids;
  step.GetDeviceId(&ids);
  return ids;
}

TEST(PatrolStep, HandsOutItsDevicesInTurn) {
  CDataPatrol_Item step;
  const auto next = [&] {
    // The old entry shows that Next() replaces the list even when it has nothing to give.
    Ids ids{"stale"};
    step.Next(&ids);
    return ids;
  };
  SetLists(step, {"a", "b", "c"}, {"w1", "w2"});
  EXPECT_THAT(next(), IsEmpty());
  step.Start();
  // One device goes to each window, starting where the last call ended: two windows take a and b,
  // then c and, wrapping round, a.
  EXPECT_THAT(next(), ElementsAre("a", "b"));
  EXPECT_THAT(next(), ElementsAre("c", "a"));
  SetLists(step, {"d"}, {"w1", "w2"});
  EXPECT_THAT(next(), ElementsAre("d", "d"));
  SetLists(step, {}, {"w1"});
  EXPECT_THAT(next(), IsEmpty());

  // With a time of 3 the answer is 0 at ticks 0, 3 and 6. INT_MIN gives 0 at each tick and must
  // not overflow while counting down.
  for (const auto& [time, expected] : {std::pair{3, "0110110"}, {INT_MIN, "0000000"}}) {
    step.SetTimerAll(time);
    step.Start();
    std::string answers;
    for (int tick = 0; tick < 7; ++tick) answers += std::to_string(step.DecTime());
    EXPECT_EQ(answers, expected);
  }
}

class PatrolSchemes : public testing::Test {
 protected:
  // Create runs again for the same scheme with each call, and the steps already in it must stay.
  CDataPatrol_Item& AddStep(const CString& id, const CString& name) {
    schemes.Create("s", "夜间誠"_ansi);
    schemes.GetData("s")->Create(id, name);
    return *schemes.GetData("s")->GetData(id);
  }

  test::ScratchFolder scratch;
  const CString path = scratch.Path("schemes.xml");
  CDataPatrolsManager schemes;
};

TEST_F(PatrolSchemes, AreWrittenInTheirFileForm) {
  schemes.SetName("all");
  SetLists(AddStep("1", "a<b"), {"d1", "", "d3"}, {"w1", "w2"});
  AddStep("gone", "");
  AddStep("2", "").SetTimerAll(30);
  schemes.GetData("s")->Delete("gone");
  // Step 1 had no time set, so its 60 is the default. Its empty device id stays as nothing between
  // two commas.
  const CString expected = R"(<?xml version="1.0" encoding="GB2312" standalone="yes" ?>
<PatrolsManager _NAME_="all" _ID_="">
    <PatrolScheme _NAME_="夜间誠" _ID_="s">
        <PatrolItem _NAME_="a&lt;b" _ID_="1" _TIME_="60" _WNDIDS_="w1,w2" _DEVIDS_="d1,,d3" />
        <PatrolItem _NAME_="" _ID_="2" _TIME_="30" _WNDIDS_="" _DEVIDS_="" />
    </PatrolScheme>
</PatrolsManager>
)"_ansi;
  EXPECT_TRUE(schemes.WriteFile(path));
  EXPECT_EQ(CString(scratch.Read("schemes.xml")), expected);

  schemes.DeleteAll();
  const auto fault = test::FileFault::FullDisk();
  EXPECT_FALSE(schemes.WriteFile(path));
  EXPECT_EQ(CString(scratch.Read("schemes.xml")), expected);
}

TEST_F(PatrolSchemes, AHandWrittenFileAddsWhatIsNew) {
  AddStep("kept", "");
  // Scheme s exists already, so the file's s and its step are passed over. Of the two steps 1 in
  // t, the first counts.
  scratch.Write("schemes.xml", R"(<!-- <PatrolsManager> -->
    <PatrolsManager _ID_='m' _NAME_="大门">text<Other><![CDATA[</Other>]]></Other>
      <PatrolScheme _ID_="s"><PatrolItem _ID_="skipped"/></PatrolScheme>
      <PatrolScheme _ID_="t" _NAME_="a/>&#65;">
        <PatrolItem _ID_="1" _TIME_="7s" _DEVIDS_="a,,b,"/><PatrolItem _ID_="1"/><PatrolItem _ID_="2"></PatrolItem>
      </PatrolScheme>
    </PatrolsManager>)"_ansi);
  ASSERT_TRUE(schemes.ReadFile(path));
  EXPECT_EQ(schemes.GetId() + schemes.GetName(), "m大门"_ansi);
  EXPECT_THAT(schemes.GetData("s")->GetIds(), ElementsAre("kept"));

  const CDataPatrolsManager copy = schemes;
  schemes.DeleteAll();
  const CDataPatrols& scheme = *copy.GetData("t");
  EXPECT_EQ(scheme.GetName(), "a/>A");
  ASSERT_THAT(scheme.GetIds(), ElementsAre("1", "2"));
  EXPECT_EQ(scheme.GetData("1")->GetTimerAll(), 7);
  EXPECT_THAT(DevicesOf(*scheme.GetData("1")), ElementsAre("a", "", "b", ""));
  // A step read without _TIME_ gets 0, not the 60 of a new one, and an absent device list reads as
  // one empty id.
  EXPECT_EQ(scheme.GetData("2")->GetTimerAll(), 0);
  EXPECT_THAT(DevicesOf(*scheme.GetData("2")), ElementsAre(""));
}

TEST_F(PatrolSchemes, AwkwardTextsSurvive) {
  // Each text is both a step id and a device id, so commas, quotes, reference look-alikes, line
  // ends, a lone lead byte and an embedded zero must all survive joining and escaping.
  const Ids texts = {"a,b", "&#x41;", "&#x\"/><x y='", " two\r\nlines ", "\xE4", CString("a\0b", 3)};
  for (const CString& text : texts) SetLists(AddStep(text, ""), texts, {});
  CDataPatrolsManager read;
  ASSERT_TRUE(schemes.WriteFile(path) && read.ReadFile(path));
  EXPECT_EQ(read.GetData("s")->GetIds(), texts);
  EXPECT_EQ(DevicesOf(*read.GetData("s")->GetDataByIndex(0)), texts);
}

TEST_F(PatrolSchemes, ABadFileChangesNothingAndIsSetAside) {
  // Opens 100,000 levels, enough to exhaust the stack of a reader that recurses once per level.
  const auto nested = [](const std::string& level) {
    std::string text = "<PatrolsManager _ID_='bad'>";
    for (int depth = 0; depth < 100'000; ++depth) text += level;
    return text + "</PatrolsManager>";
  };
  EXPECT_FALSE(schemes.ReadFile(path));
  for (const std::string& text :
       {""s, "\xFF\0<"s, "<Other/>"s, "<PatrolsManager _ID_='bad'><PatrolScheme/>"s, nested("<a>"),
        nested("<a b='/>'>"), nested("<a><!--</a>-->"), "<PatrolsManager _ID_='bad'></Other>"s}) {
    scratch.Write("schemes.xml", text);
    EXPECT_FALSE(schemes.ReadFile(path)) << text.substr(0, 60);
    EXPECT_EQ(schemes.GetId(), "");
  }
  // Each bad text overwrote the one before with no save between, so only the last is there to set
  // aside.
  EXPECT_TRUE(schemes.WriteFile(path));
  EXPECT_EQ(scratch.Read("schemes.xml.damaged"), "<PatrolsManager _ID_='bad'></Other>");
}

TEST_F(PatrolSchemes, ABrokenReferenceCannotHideNesting) {
  std::string text = "<PatrolsManager>";
  // These are siblings, so depth stays at two. Looking for the semicolon of the first reference
  // past its closing quote would swallow the tags between.
  for (int depth = 0; depth < 100'000; ++depth) text += "<a b='&#x'/><c d='x41;'></c>";
  scratch.Write("schemes.xml", text + "</PatrolsManager>");
  EXPECT_TRUE(schemes.ReadFile(path));
}

}  // namespace
}  // namespace dqv
