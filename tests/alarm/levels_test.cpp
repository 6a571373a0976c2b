/*
 * Runs CQvAlarmManager against a scratch directory with three files: the levels, the names of user
 * types, and the level of each type. Tests write those files by hand or let the manager save them,
 * then reload and compare the exact text or what the manager answers. They cover odd but readable
 * input, ids with blanks and separators, files that make no sense, and file calls that fail.
 */
#include <cstring>

#include "dqv/alarm/qvalarmmanager.h"
#include "support/filefault.h"
#include "support/scratchenvironment.h"
#include "testing.h"

namespace dqv {
namespace {

class AlarmLevels : public testing::Test {
 protected:
  // The reference points into the manager, so tests set fields through it, and it ends with the
  // next Reload.
  SQvAlarmLevel& AddLevel(const CString& sId) {
    SQvAlarmLevel level;
    level.sId = sId;
    alarms.AddAlarmLevel(level);
    return *alarms.GetAlarmLevelData(sId);
  }

  CString LevelOf(const CString& type, const CString& sub = "") const {
    const SQvAlarmLevel* level = alarms.GetAlarmLevel(type, sub);
    return level == nullptr ? "none" : level->sId == g_strDefaultAlarmLevelId ? "default" : level->sId;
  }

  void Reload() {
    // A fresh manager first, so that what a test sees afterwards comes from the files and not from
    // memory.
    alarms = CQvAlarmManager();
    alarms.ReadFile(scratch.Path());
  }

  // A, C and Dvr_userDefine are switched on and B is off, which is why B has no level and is
  // missing from the list of system types in the tests below.
  test::ScratchEnvironment scratch{"[AlarmFilter]\nA=1\nB=0\nC=1\nDvr_userDefine=1\n"};
  CQvAlarmManager alarms;
};

TEST_F(AlarmLevels, AllThreeFilesHaveTheirForms) {
  Reload();
  SQvAlarmLevel& level = AddLevel("L");
  level.name = "严重誠"_ansi;
  level.alarmName = "n";
  level.soundPath = "\\s.wav";
  // Gives each field its own number, 2 to 10, so that swapped columns would show in the text.
  // extraValue gets 10, which is in no column.
  int value = 2;
  for (int* field : {&level.bEnable, &level.timer, &level.bOpenVideo, &level.bPopVideo, &level.bSaveVideo,
                     &level.bLockCar, &level.bSound, &level.bShowInList, &level.extraValue}) {
    *field = value++;
  }
  // Only a 1 is written as 1: the 2 comes out as 0, so the column is 63 zeros and a 1.
  level.openChannel[0] = 2;
  level.openChannel[63] = 1;
  AddLevel("gone");
  // C is linked to a level that is then deleted, so it has no record in the type file and gets the
  // standard level on reload.
  EXPECT_TRUE(alarms.SetAlarmLevel("A", "L") && alarms.SetAlarmLevel("C", "gone") && alarms.DeleteAlarmLevel("gone"));
  alarms.UserAlarmAdd("Dvr_userDefine*7", "开门"_ansi);

  const CString zeros = std::string(63, '0');
  const CString& standard = g_strDefaultAlarmLevelId;
  const CString levels = Formatted(
      "sId,name,bEnable,timer,bOpenVideo,bPopVideo,bSaveVideo,bLockCar,bSound,soundPath,openChannel,alarmName,"
      "bShowInList;%s,%s,1,30,0,0,0,0,0,,%s0,,1;L,严重誠,2,3,4,5,6,7,8,\\s.wav,%s1,n,9;"_ansi,
      standard, standard, zeros, zeros);
  alarms.WriteFile(scratch.Path());
  EXPECT_EQ(CString(scratch.Read("AlarmLevel.dat")), levels);
  EXPECT_EQ(CString(scratch.Read("UserAlarm.dat")), "[Data]\r\nDvr_userDefine*7=开门\r\n"_ansi);
  EXPECT_EQ(CString(scratch.Read("AlarmLevelType.dat")),
            Formatted("A,L;Dvr_userDefine,%s;Dvr_userDefine*7,%s;", standard, standard));

  Reload();
  EXPECT_EQ(LevelOf("C"), "default");
  alarms.UserAlarmDelete("Dvr_userDefine*7");
  alarms.WriteFile(scratch.Path());
  EXPECT_EQ(CString(scratch.Read("AlarmLevel.dat")), levels);
  EXPECT_FALSE(scratch.Has("UserAlarm.dat"));
}

TEST_F(AlarmLevels, HandWrittenFilesAreReadByColumnAndRecord) {
  // Columns go by the header. The first L1 record gives no timer, name or bEnable, so 120, the id
  // and 1 stand in; the second one, with timer 5, changes nothing. In 2x1 only the third channel
  // is on.
  scratch.Write("AlarmLevel.dat",
                "other,timer,openChannel,sId,bEnable;x,,2x1,L1;x,5,,L1;x,6,,L2;x,7,,@a_QvAlarmLevel_Default@,0;");
  scratch.Write("UserAlarm.dat", "; by hand\n[data]\nDvr_userDefine*3 = 开门\n"_ansi);
  // The lone L2 changes A, named by the record before it. The record of three fields counts by its
  // last two. The final record names C again but has no closing semicolon, and C stays at the
  // standard level.
  scratch.Write("AlarmLevelType.dat", "A,L1;L2;B,L1;C,unknown;x,Dvr_userDefine*3,L1;C,L1");
  Reload();

  const SQvAlarmLevel& level = *alarms.GetAlarmLevelData("L1");
  EXPECT_EQ(Formatted("%s %d %d %d", level.name, level.timer, level.bEnable, level.bShowInList), "L1 120 1 1");
  EXPECT_THAT(std::vector(level.openChannel, level.openChannel + 4), ElementsAre(0, 0, 1, 0));
  const SQvAlarmLevel& standard = *alarms.GetDefaultLevel();
  EXPECT_EQ(Formatted("%d %d %d", standard.id, standard.timer, standard.bEnable), "0 7 0");
  EXPECT_THAT((std::vector{LevelOf("A"), LevelOf("B"), LevelOf("C"), LevelOf("Dvr_userDefine", "3")}),
              ElementsAre("L2", "none", "default", "L1"));
  EXPECT_EQ(alarms.UserAlarmGetName("Dvr_userDefine", "3"), "开门"_ansi);
  EXPECT_EQ(alarms.UserAlarmGetName("A", "3") + alarms.UserAlarmGetName(nullptr, nullptr), "");
}

TEST_F(AlarmLevels, FilesFromAnEditorKeepTheirIdsAndAreKept) {
  // An editor may add a byte-order mark and line breaks between records; blanks belong to the fields.
  const std::string levels =
      "\xEF\xBB\xBFsId,name,timer;\r\n@a_QvAlarmLevel_Default@,,7;\r\n\r\n  L,Loud,5;\nL2 ,two,6;\r\n";
  scratch.Write("AlarmLevel.dat", levels);
  scratch.Write("AlarmLevelType.dat",
                "\xEF\xBB\xBF"
                "A,  L;\r\nC,L2 ;\r\n");
  Reload();
  std::vector<CString> ids;
  alarms.GetAlarmLevel(ids);
  EXPECT_THAT(ids, ElementsAre(g_strDefaultAlarmLevelId, "  L", "L2 "));
  EXPECT_EQ(alarms.GetDefaultLevel()->timer, 7);
  EXPECT_EQ(LevelOf("A") + '/' + LevelOf("C"), "  L/L2 ");

  // Our own blanks at the ends of a record stay too.
  AddLevel(" edge ");
  EXPECT_TRUE(alarms.SetAlarmLevel("A", " edge "));
  alarms.WriteFile(scratch.Path());
  EXPECT_FALSE(scratch.Has("AlarmLevel.dat.damaged") || scratch.Has("AlarmLevelType.dat.damaged"));
  Reload();
  EXPECT_EQ(LevelOf("A"), " edge ");

  // Without its ids the table would read as levels numbered 1, 2 ... that no type names.
  for (const std::string& broken : {"name,timer;Loud,5;"s, "SID,name;\r\nL,x;"s}) {
    // Neither header has the column sId, as SID differs by case, so only the standard level is
    // there and the next save sets the file aside.
    scratch.Write("AlarmLevel.dat", broken);
    Reload();
    alarms.GetAlarmLevel(ids);
    EXPECT_THAT(ids, ElementsAre(g_strDefaultAlarmLevelId)) << broken;
    alarms.WriteFile(scratch.Path());
    EXPECT_EQ(scratch.Read("AlarmLevel.dat.damaged"), broken);
    std::filesystem::remove(scratch.Native("AlarmLevel.dat.damaged"));
  }
}

TEST_F(AlarmLevels, IdsWithEdgeBlanksOfTheFormerReleaseStay) {
  // Saves the user type first, as a sub type gets a level of its own only when it is known. The
  // two other files are then overwritten by hand.
  alarms.UserAlarmAdd("Dvr_userDefine* x ", "x");
  alarms.WriteFile(scratch.Path());
  // As the former release wrote them: every text as it stands.
  scratch.Write("AlarmLevel.dat", "sId,name,timer; edge , Edge ,5;");
  scratch.Write("AlarmLevelType.dat", "A, edge ;Dvr_userDefine* x , edge ;");
  // The first round reads the handmade files, the second what the first one saved.
  for (int round = 0; round < 2; ++round) {
    Reload();
    ASSERT_NE(alarms.GetAlarmLevelData(" edge "), nullptr) << round;
    EXPECT_EQ(alarms.GetAlarmLevelData(" edge ")->name, " Edge ");
    EXPECT_EQ(LevelOf("A") + '/' + LevelOf("Dvr_userDefine", " x "), " edge / edge ") << round;
    alarms.WriteFile(scratch.Path());
  }
  // Written as they stand, which the former release reads as well.
  EXPECT_THAT(scratch.Read("AlarmLevelType.dat"), HasSubstr("A, edge ;"));
}

TEST_F(AlarmLevels, ASubTypeFallsBackOnlyWhileItIsUnknown) {
  Reload();
  AddLevel("L");
  const CString key = CQvAlarmManager::CreateUserAlarmType("Dvr_userDefine", "7*8");
  // While the key is unknown it takes no level, and a lookup falls back on the main type.
  EXPECT_FALSE(alarms.SetAlarmLevel(key, "L"));
  EXPECT_EQ(LevelOf("Dvr_userDefine", "7*8"), "default");
  EXPECT_TRUE(alarms.UserAlarmAdd(key, "Door") && !alarms.UserAlarmAdd(key, "Twin") && alarms.SetAlarmLevel(key, "L"));
  EXPECT_EQ(LevelOf("Dvr_userDefine", "7*8"), "L");
  alarms.DeleteAlarmLevel("L");
  // The key is known now, so losing its level gives none instead of the main type's level.
  EXPECT_EQ(LevelOf("Dvr_userDefine", "7*8"), "none");
  EXPECT_FALSE(alarms.SetAlarmLevel(key, g_strDefaultAlarmLevelId));

  std::vector<CString> types;
  alarms.UserAlarmDelete("A");
  alarms.GetAlarmTypeSystem(types);
  EXPECT_THAT(types, ElementsAre("A", "C", "Dvr_userDefine"));
  alarms.GetAlarmTypeUser(types);
  EXPECT_THAT(types, ElementsAre(key));

  CString type = key;
  CString sub;
  // The type is both input and output here. The key splits at its first star only, and the failing
  // call after it must leave both outputs as they were.
  EXPECT_TRUE(CQvAlarmManager::GetAlarmTypeAndSub(type, type, sub));
  EXPECT_FALSE(CQvAlarmManager::GetAlarmTypeAndSub("plain", type, sub));
  EXPECT_EQ(type + '/' + sub, "Dvr_userDefine/7*8");
}

TEST_F(AlarmLevels, SeparatorsSurviveAndSoDoesAFullDisk) {
  // Holds separators of all three files: bracket, comma, semicolon, equals sign and line break.
  const CString text = "[a,b;c=d\r\ne";
  SQvAlarmLevel& level = AddLevel(text);
  level.soundPath = level.alarmName = text;
  alarms.UserAlarmAdd(text, text);
  alarms.SetAlarmLevel(text, text);
  alarms.WriteFile(scratch.Path());
  {
    // Must not reach the disk: after the failed save, the reload below still finds the old name.
    alarms.UserAlarmSetName(text, "lost");
    const test::TraceCapture trace;
    const auto fault = test::FileFault::FullDisk();
    alarms.WriteFile(scratch.Path());
    // Each of the three files reports its own failure, so one that fails does not keep the others
    // from being tried.
    EXPECT_EQ(trace.Text(), AnsiToUtf8(Formatted("\nQv_File: cannot save %sAlarmLevel.dat: %s "
                                                 "\nQv_File: cannot save %sUserAlarm.dat: %s "
                                                 "\nQv_File: cannot save %sAlarmLevelType.dat: %s ",
                                                 scratch.Path(), std::strerror(ENOSPC), scratch.Path(),
                                                 std::strerror(ENOSPC), scratch.Path(), std::strerror(ENOSPC)))
                                .str());
  }
  Reload();
  ASSERT_EQ(LevelOf(text), text);
  const SQvAlarmLevel& read = *alarms.GetAlarmLevelData(text);
  EXPECT_THAT((std::vector{read.name, read.soundPath, read.alarmName, alarms.UserAlarmGetName(text)}),
              testing::Each(text));
}

TEST_F(AlarmLevels, UserTypesKeepTheirEdgeBlanksAndQuotes) {
  const std::vector<std::pair<CString, CString>> types = {
      {"Dvr_userDefine*7 ", " Door "}, {" Dvr_userDefine*8", "\"Gate\""}, {"Dvr_userDefine*9", "'\t'"},
      {"Dvr_userDefine*10", " "},      {"Dvr_userDefine*11", "\"Half"},   {"Dvr_userDefine*12", "a \"b\" c"}};
  for (const auto& [key, name] : types) alarms.UserAlarmAdd(key, name);
  alarms.WriteFile(scratch.Path());
  // An unpaired quote and quotes inside the text are written as they stand. The other names only
  // have to read back the same.
  EXPECT_THAT(scratch.Read("UserAlarm.dat"),
              HasSubstr("\r\nDvr_userDefine*11=\"Half\r\nDvr_userDefine*12=a \"b\" c\r\n"));
  Reload();
  for (const auto& [key, name] : types) EXPECT_EQ(alarms.UserAlarmGetName(key), name) << key;
}

TEST_F(AlarmLevels, BinaryFilesGiveNothingAndAreSetAside) {
  const std::string junk = "\x01\0;,\xFF;\n;"s;
  scratch.Write("AlarmLevel.dat", junk);
  scratch.Write("UserAlarm.dat", junk);
  CAlarmLevel levels;
  levels.ReadFile(scratch.Path());
  EXPECT_EQ(levels.GetCount(), 0);

  Reload();
  alarms.WriteFile(scratch.Path());
  alarms.UserAlarmAdd("key", "name");
  alarms.WriteFile(scratch.Path());
  // Two saves went before, the second with a user type. A later save must not put its own good
  // files in place of the damaged ones set aside.
  EXPECT_EQ(scratch.Read("AlarmLevel.dat.damaged") + scratch.Read("UserAlarm.dat.damaged"), junk + junk);
}

TEST_F(AlarmLevels, AFileThatCouldNotBeReadIsNeitherSetAsideNorReplaced) {
  Reload();
  AddLevel("L").timer = 9;
  EXPECT_TRUE(alarms.SetAlarmLevel("A", "L"));
  alarms.UserAlarmAdd("Dvr_userDefine*7", "Door");
  alarms.WriteFile(scratch.Path());
  const auto described = [&] {
    Reload();
    const SQvAlarmLevel* level = alarms.GetAlarmLevelData("L");
    return Formatted("%d/%s/%s", level != nullptr ? level->timer : 0, LevelOf("A"),
                     alarms.UserAlarmGetName("Dvr_userDefine*7"));
  };
  const CString expected = described();
  ASSERT_EQ(expected, "9/L/Door");

  // As when the process is out of descriptors: whatever file call fails, the next save keeps every file as it was.
  for (int call = 0;; ++call) {
    bool hasStruck = false;
    {
      // The number counts the file calls of the reload and the save together, so over the rounds
      // the fault moves through both.
      const auto fault = test::FileFault::AtCall(call);
      Reload();
      alarms.WriteFile(scratch.Path());
      hasStruck = fault.HasStruck();
    }
    // Read after the fault has ended, so a difference here means that the files themselves were
    // changed.
    EXPECT_EQ(described(), expected) << "file call " << call;
    for (const char* file : {"AlarmLevel.dat", "AlarmLevelType.dat", "UserAlarm.dat"}) {
      EXPECT_FALSE(scratch.Has(file + ".damaged"s)) << file << ", file call " << call;
    }
    // No strike means that the number lies beyond the last file call, so there is nothing left to
    // try.
    if (!hasStruck) break;
  }
}

}  // namespace
}  // namespace dqv
