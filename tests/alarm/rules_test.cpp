/*
 * Checks CAlarmManager against a scratch folder and settings that leave the types A and C on and B
 * off. Rules go in through AddRule, which gives each a level of its own, so the level id that
 * LevelFor returns tells which rule decided. The later tests save with Write and load with Read,
 * by a fresh manager or from text they put into alarmManager.dat themselves.
 */
#include "dqv/alarm/alarmmanager.h"
#include "support/filefault.h"
#include "support/scratchenvironment.h"
#include "testing.h"

namespace dqv {
namespace {

using Ids = std::vector<CString>;

SChannelTime Plan(std::vector<int> channels, SChannelTime::WeekPlan week) {
  return {.channels = std::move(channels), .week_plan = std::move(week)};
}

class AlarmRules : public testing::Test {
 protected:
  /// Under a level of the same name.
  CString AddRule(const CString& name, const Ids& ids, const std::vector<SChannelTime>& plans = {}) {
    SAlarmLevel level;
    level.sId = name;
    alarms.AddAlarmLevel(level);
    return alarms.AddAlarmSub("A", name, name, &ids, plans);
  }

  CString LevelFor(const CString& id, int day = 1, int second = 0, int channel = 0) {
    const SAlarmLevel* level = alarms.IsDone("A", id, day, second, channel);
    return level != nullptr ? level->sId : "none";
  }

  Ids RuleIds() const {
    // GetAlarmSub has to replace this entry; if it appended, the entry would show up in the lists
    // compared below.
    Ids ids{"stale"};
    alarms.GetAlarmSub(&ids);
    return ids;
  }

  // Declared before alarms, because members are built in this order: the settings exist before the
  // manager does, and outlive it.
  test::ScratchEnvironment scratch{"[AlarmFilter]\nA=1\nB=0\nC=1\n"};
  CAlarmManager alarms;
};

TEST_F(AlarmRules, TheLastMatchingRuleDecides) {
  Ids types;
  alarms.GetAlarmIds(&types);
  EXPECT_THAT(types, ElementsAre("A", "C"));
  EXPECT_EQ(alarms.AddAlarmSub("B", "", "", nullptr, {}), "");

  // A rule without ids takes any id. bus0 matches only the first rule, bus1 the first two and bus2
  // all three.
  const CString first = AddRule("any", {});
  const CString second = AddRule("some", {"bus1", "bus2"});
  const CString third = AddRule("one", {"bus2"});
  EXPECT_THAT(first.Bytes(), testing::MatchesRegex("A_[A-Za-z0-9]{8}"));
  EXPECT_EQ(LevelFor("bus0") + LevelFor("bus1") + LevelFor("bus2"), "anysomeone");
  EXPECT_FALSE(alarms.IsDone("B", "bus0", 1, 0, 0) || alarms.IsDone("C", "bus0", 1, 0, 0));
  alarms.SetLock(1);
  EXPECT_EQ(LevelFor("bus0"), "none");
  alarms.SetLock(0);

  // Taken before the changes below. The last check on it compares addresses, so the copy has to
  // answer with its own level and not with one held by alarms.
  CAlarmManager copy = alarms;
  alarms.DeleteAlarmSub(second);
  alarms.DeleteAlarmSub(second);
  EXPECT_THAT(RuleIds(), ElementsAre(first, third));
  EXPECT_EQ(LevelFor("bus1") + LevelFor("bus2"), "anyone");
  // The rule is still the last one to match bus2, so its unknown level gives none; there is no
  // falling back to the first rule.
  alarms.SetAlarmLevel(third, "missing");
  EXPECT_EQ(LevelFor("bus2"), "none");
  EXPECT_EQ(copy.IsDone("A", "bus2", 1, 0, 0), copy.GetAlarmLevelData("one"));

  // Stored ids lose duplicates and come back sorted. The failing call for the deleted rule runs
  // second and must leave the list alone.
  Ids ids{"b", "a", "b"};
  alarms.SetAlarmSubIds(first, &ids, {});
  EXPECT_TRUE(alarms.GetAlarmSubIds(first, &ids) && !alarms.GetAlarmSubIds(second, &ids));
  EXPECT_THAT(ids, ElementsAre("a", "b"));
}

TEST_F(AlarmRules, PlansLimitChannelsAndTimesWhileTheSettingSaysSo) {
  AddRule("yes", {},
          {Plan({1, 2}, {{{3600, 7200, 1}, {0, 10, 0}}}), Plan({}, {{}, {{5, 5, 1}}}), Plan({9}, {{{0, 1, 2}}})});
  struct Case {
    int day, second, channel;
    const char* level;
  };
  // Day 1 is the first entry of week_plan, and both ends of a span count: 3600 and 7200 match,
  // 3599 and 7201 do not. The plan without channels takes channel 3. Second 5 of day 1 fails
  // because its span has type 0, while the span of type 2 holds for channel 9 even on day 7 at
  // second 999.
  for (const Case& at : {Case{1, 3600, 1, "yes"},
                         {1, 7200, 2, "yes"},
                         {1, 3599, 1, "none"},
                         {1, 7201, 1, "none"},
                         {1, 3600, 3, "none"},
                         {1, 5, 1, "none"},
                         {2, 3600, 1, "none"},
                         {2, 5, 3, "yes"},
                         {INT_MIN, 5, 1, "none"},
                         {3, 5, 1, "none"},
                         {7, 999, 9, "yes"}}) {
    EXPECT_EQ(LevelFor("bus", at.day, at.second, at.channel), at.level) << at.day << ' ' << at.second;
  }
  // Works on the existing manager: day 3, refused above, now passes because the plans are ignored.
  CDataEnvironment::GetData()->SetIniDataUser("Alarm", "AlarmChannelTime", 0);
  EXPECT_EQ(LevelFor("bus", 3, 5, 1), "yes");
}

TEST_F(AlarmRules, ATypesOwnRuleTakesEffectOnceItWasSavedAndRead) {
  CDataEnvironment::GetData()->SetIniDataUser("Alarm", "AlarmChannelTime", 0);
  alarms = CAlarmManager();
  alarms.Read(scratch.Path());
  EXPECT_THAT(RuleIds(), IsEmpty());
  EXPECT_EQ(alarms.GetAlarmSubAlarmMain("C"), "C");
  EXPECT_EQ(LevelFor("bus"), "none");
  // Reading without a saved file was not enough: the type's own rule gives its level only after
  // this save and the read that follows.
  alarms.Write(scratch.Path());
  alarms.Read(scratch.Path());
  EXPECT_EQ(LevelFor("bus"), g_strDefaultAlarmLevelId);
  EXPECT_EQ(alarms.GetDefaultLevel()->timer, 120);
}

TEST_F(AlarmRules, AreWrittenInTheirFileForm) {
  alarms.Write(scratch.Path());
  EXPECT_EQ(scratch.Read("alarmManager.dat"), "null\n");

  const CString bare = AddRule("x", {});
  const CString full = AddRule("超速誠"_ansi, {"b", "a\"\n"}, {{}, Plan({4}, {{}, {}, {{1, 2, 1}}, {}}), {}});
  alarms.Write(scratch.Path());
  // Ids are written sorted, and empty lists and default plans as null. The two empty days before
  // the planned one keep their places as null, while the empty day after it is dropped. The
  // backslash byte that ends 誠 in GBK is doubled, as JSON requires.
  EXPECT_EQ(CString(scratch.Read("alarmManager.dat")),
            Formatted(R"([{"alarm":"A","id":"%s","ids":null,"level":"x","name":"x","timech":null},)"
                      R"({"alarm":"A","id":"%s","ids":["a\"\n","b"],"level":"超速誠\","name":"超速誠\","timech":[null,)"
                      R"({"channels":[4],"week_plan":[null,null,[{"end_sec":2,"start_sec":1,"type":1}]]},null]}])"
                      "\n"_ansi,
                      bare, full));

  alarms = CAlarmManager();
  alarms.Read(scratch.Path());
  EXPECT_EQ(LevelFor("a\"\n"), "超速誠"_ansi);
  EXPECT_THAT(alarms.GetAlarmTimeCh(full),
              ElementsAre(SChannelTime(), Plan({4}, {{}, {}, {{1, 2, 1}}}), SChannelTime()));
  EXPECT_FALSE(scratch.Has("alarmManager.dat.damaged"));
}

TEST_F(AlarmRules, ARuleMatchesTheSameAlarmsAfterASaveAndARead) {
  const std::vector<SChannelTime> plans = {Plan({1}, {{{0, 10, 1}}}), {}};
  AddRule("x", {}, plans);
  // Second 20 lies past the first plan's span, so only the default plan lets channel 1 through. If
  // saving dropped that trailing null, the answer after the read would become none.
  const auto matches = [&] { return LevelFor("bus", 1, 20, 1) + '/' + LevelFor("bus", 1, 20, 2); };
  ASSERT_EQ(matches(), "x/x");
  alarms.Write(scratch.Path());
  EXPECT_THAT(scratch.Read("alarmManager.dat"), HasSubstr(R"("type":1}]]},null]})"));

  alarms = CAlarmManager();
  alarms.Read(scratch.Path());
  EXPECT_EQ(matches(), "x/x");
  EXPECT_THAT(alarms.GetAlarmTimeCh(RuleIds().at(0)), testing::ElementsAreArray(plans));
}

TEST_F(AlarmRules, AFileFromAnEditorReads) {
  scratch.Write("alarmManager.dat", "\xEF\xBB\xBF[\r\n {\"id\": \"r\", \"alarm\": \"A\", \"level\": \"x\"}\r\n]\r\n");
  alarms.Read(scratch.Path());
  EXPECT_THAT(RuleIds(), ElementsAre("r"));
  alarms.Write(scratch.Path());
  EXPECT_FALSE(scratch.Has("alarmManager.dat.damaged"));
}

TEST_F(AlarmRules, AHandWrittenFileMayHoldWrongTypes) {
  scratch.Write("alarmManager.dat", R"(// by hand
    [ 5, [], {"id": "dropped", "alarm": "B"},
      {"id": "r", "name": "誠", "alarm": "A", "level": "old"},
      {"id": "r", "name": "renamed", "alarm": "A", "level": {}, "ids": {"a": "b"},
       "timech": [{"channels": [2, 1e99], "week_plan": [{"a": {}}, [{"end_sec": "9", "type": []}]]}]} ])"_ansi);
  alarms.Read(scratch.Path());
  EXPECT_THAT(RuleIds(), ElementsAre("r"));
  EXPECT_EQ(alarms.GetAlarmSubName("r") + alarms.GetAlarmLevel("r"), "誠"_ansi);
  // The second entry for r supplied these plans, though the name stayed that of the first. 1e99
  // fits no int and becomes 0, an object in place of a day becomes an empty day, the text "9"
  // reads as 9, and the missing start and the list given as type read as 0.
  EXPECT_THAT(alarms.GetAlarmTimeCh("r"), ElementsAre(Plan({2, 0}, {{}, {{0, 9, 0}}})));
}

TEST_F(AlarmRules, AFileThatCannotBeParsedIsSetAside) {
  // The first text holds one complete rule, which must not be loaded either; the second is valid
  // JSON but no list; the third nests too deeply to be parsed.
  for (const std::string& text : {R"([{"id":"r","alarm":"A"},)"s, "{}"s, std::string(100'000, '[')}) {
    scratch.Write("alarmManager.dat", text);
    alarms.Read(scratch.Path());
    EXPECT_THAT(RuleIds(), IsEmpty());
    alarms.Write(scratch.Path());
    EXPECT_EQ(scratch.Read("alarmManager.dat.damaged"), text);
    std::filesystem::remove(scratch.Native("alarmManager.dat.damaged"));
  }
}

TEST_F(AlarmRules, FileErrorsReachTheCaller) {
  // Makes alarmManager.dat a folder. A file that is merely absent raises no error, as the tests
  // that read before saving show.
  scratch.Write("folder/alarmManager.dat/inside", "");
  EXPECT_THROW(alarms.Read(scratch.Path("folder") + '\\'), CFileException);
  const auto fault = test::FileFault::FullDisk();
  EXPECT_THROW(alarms.Write(scratch.Path()), CFileException);
}

}  // namespace
}  // namespace dqv
