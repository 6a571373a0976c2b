#include <cstring>

#include "dqv/core/dataenvironment.h"
#include "dqv/core/finifilemem.h"
#include "support/filefault.h"
#include "testing.h"

namespace dqv {
namespace {

class Settings : public testing::Test {
 protected:
  test::ScratchFolder scratch;
};

TEST_F(Settings, TypedValuesHaveTheirFileForms) {
  CFIniFile ini(scratch.Path("a.ini"));
  EXPECT_TRUE(ini.SetData("s", "n", -5) && ini.SetData("s", "d", 1.5) && ini.SetData("s", "c", RGB(1, 2, 3)) &&
              ini.SetData("s", "p", CPoint(4, -5)) && ini.SetData("s", "r", CRect(1, 2, 3, 4)) &&
              ini.IncreaseProfileInt("s", "n", 7));
  EXPECT_EQ(scratch.Read("a.ini"),
            "[s]\r\nn=2\r\nd=1.500000\r\nc=1,2,3\r\np=4,-5\r\n"
            "r_Rect_Left=1\r\nr_Rect_Top=2\r\nr_Rect_Right=3\r\nr_Rect_Bottom=4\r\n");
  EXPECT_EQ(ini.GetData("s", "d", 0.0), 1.5);
  EXPECT_EQ(ini.GetDataColor("s", "c", 0), 0x030201U);
  EXPECT_EQ(ini.GetDataCPoint("s", "p", {}), CPoint(4, -5));
  EXPECT_EQ(ini.GetDataCRect("s", "r", {}), CRect(1, 2, 3, 4));
}

TEST_F(Settings, IncompleteValuesGiveTheDefault) {
  const CFIniFile ini(scratch.Write(
      "a.ini", "[s]\nletter=x\nempty=\nbare line\ntwo=10,20\nwide=300,0,0,9\na_Rect_Left=5\nb_Rect_Top=5\n[t]"));
  EXPECT_EQ(ini.GetDataInt("s", "letter", 7), 0);
  EXPECT_EQ(ini.GetDataInt("s", "empty", 7), 7);
  EXPECT_EQ(ini.GetDataString("s", "empty", "d"), "");
  EXPECT_EQ(ini.GetDataString("s", "missing", " d  "), " d");
  EXPECT_EQ(ini.GetDataString(nullptr, nullptr, nullptr), "");
  EXPECT_EQ(ini.GetDataColor("s", "two", 9), 9U);
  EXPECT_EQ(ini.GetDataColor("s", "wide", 9), 44U);
  EXPECT_EQ(ini.GetDataCPoint("s", "letter", {1, 1}), CPoint(1, 1));
  EXPECT_EQ(ini.GetDataCRect("s", "a", {}), CRect(5, -1, -1, -1));
  EXPECT_EQ(ini.GetDataCRect("s", "b", {1, 1, 1, 1}), CRect(1, 1, 1, 1));

  CStringArray names{"stale"};
  EXPECT_EQ(ini.GetDataSectionNames(names), 2U);
  EXPECT_THAT(names, ElementsAre("s", "t"));
  EXPECT_EQ(ini.GetDataSection("s", names), 7U);
  EXPECT_EQ(names[2], "");
}

TEST_F(Settings, ReadsCutALongValueButAppendingKeepsIt) {
  const std::string value(2000, 'v');
  CFIniFile ini(scratch.Write("a.ini", "[s]\nk=" + value));
  EXPECT_EQ(ini.GetDataString("s", "k", "").GetLength(), 1023);
  EXPECT_TRUE(ini.AppendProfileString("s", "k", "!"));
  EXPECT_EQ(scratch.Read("a.ini"), "[s]\nk=" + value + "!");
}

TEST_F(Settings, NullRemovesAndEveryWriteReportsFailure) {
  CFIniFile ini(scratch.Write("a.ini", "[s]\na=1\nb=2\n[t]\nc=3\n"));
  EXPECT_TRUE(ini.SetData("s", "a", static_cast<const char*>(nullptr)) && ini.SetData("t", nullptr, ""));
  EXPECT_EQ(scratch.Read("a.ini"), "[s]\nb=2\n");
  EXPECT_FALSE(ini.SetPathName(nullptr));

  ini.SetPathName(scratch.Path("missing/a.ini"));
  EXPECT_FALSE(ini.SetData("s", "k", "v") || ini.SetData("s", "k", RGB(1, 2, 3)) || ini.SetData("s", "k", CPoint()) ||
               ini.SetData("s", "k", CRect()) || ini.DelSession("s") || ini.DelSessionKey("s", "k"));
}

TEST_F(Settings, ObserversHearOnceAndMayLeave) {
  struct Observer : IMsgFIniFile {
    void OnIniDataChange(CString section, CString key, CString value) override {
      heard += section + key + value;
      ini->DelMsg(this);
    }
    CFIniFile* ini = nullptr;
    CString heard;
  };
  CFIniFile ini(scratch.Path("a.ini"));
  std::array<Observer, 2> observers;
  for (Observer& observer : observers) {
    observer.ini = &ini;
    ini.AddMsg(&observer);
    ini.AddMsg(&observer);
  }
  ini.SetData("not", "by", "writing");
  ini.DataChange("s", "k", "v");
  ini.DataChange("s", "k", "again");
  EXPECT_EQ(observers[0].heard + observers[1].heard, "skvskv");
}

TEST_F(Settings, TheMemoryCopyIsSortedExactAndWritesThrough) {
  CFIniFileMem ini;
  ini.Load(scratch.Write("a.ini", "[B]\nz=1\nempty=\nz=2\n[A]\n"));
  ini.Load("");
  CStringArray names;
  ini.GetDataSection(names);
  EXPECT_THAT(names, ElementsAre("A", "B"));
  ini.GetDataEntry("B", names);
  EXPECT_THAT(names, ElementsAre("empty", "z"));
  EXPECT_EQ(ini.GetData("B", "z", 0), 1);
  EXPECT_EQ(ini.GetData("b", "z", "none"), "none");
  EXPECT_EQ(ini.GetData("B", "empty", "none"), "");
  EXPECT_EQ(ini.GetData("B", "empty", 2.5), 2.5);

  EXPECT_TRUE(ini.SetData("C", "n", 5));
  EXPECT_THAT(scratch.Read("a.ini"), testing::EndsWith("[C]\r\nn=5\r\n"));
  const auto fault = test::FileFault::FullDisk();
  EXPECT_FALSE(ini.SetData("C", "n", 6));
  EXPECT_EQ(ini.GetData("C", "n", ""), "5");

  ini.Load("[M]\nk=12", 7);
  EXPECT_EQ(ini.GetData("M", "k", 0) + ini.GetData("C", "n", 0), 1);
}

TEST_F(Settings, AFirstStartCreatesItsFoldersAndFixesTheLanguage) {
  scratch.Write("program.dat", "[System]\nLanguageSource=English");
  CDataEnvironment environment(scratch.Path());
  EXPECT_THAT(scratch.List(), ElementsAre("Temp/", "config/", "config/config.ini", "config/dvrhub/", "program.dat"));
  EXPECT_EQ(scratch.Read("config/config.ini"), "[System]\r\nLanguage=Chinese\r\n");
  EXPECT_EQ(environment.GetLanguageSource(), "English");
  environment.SetLanguage("Thai");
  EXPECT_EQ(environment.GetLanguage(), "Chinese");

  scratch.Write("program.ini", "");
  EXPECT_EQ(CDataEnvironment(scratch.Path()).GetLanguageSource(), "Thai");
}

TEST_F(Settings, TheUserLayerWinsUnlessItIsEmpty) {
  scratch.Write("program.ini", "[s]\nzero=1\nempty=2\nonly=3.5\n[p]\na=1\n");
  scratch.Write("config/config.ini", "[s]\nzero=0\nempty=\n[System]\nUserDir=1\n");
  CDataEnvironment environment(scratch.Path());
  EXPECT_EQ(environment.GetPathTemp(), scratch.Path("Temp/"));
  EXPECT_EQ(environment.GetIniData("s", "zero", 9), 0);
  EXPECT_EQ(environment.GetIniData("s", "empty", "9"), "2");
  EXPECT_EQ(environment.GetIniData("s", "only", 9.0), 3.5);
  EXPECT_EQ(environment.GetIniData("s", "neither", 9), 9);

  CStringArray keys;
  environment.GetSessionItems("s", keys);
  EXPECT_THAT(keys, ElementsAre("zero", "empty"));
  environment.DelSessionIdUser("s", "zero");
  EXPECT_EQ(environment.GetIniData("s", "zero", 9), 1);
  environment.DelSessionUser("s");
  environment.GetSessionItems("s", keys);
  EXPECT_THAT(keys, ElementsAre("zero", "empty", "only"));
}

TEST_F(Settings, AUserLayerWriteThatFailsIsTracedWithTheFile) {
  scratch.Write("config/config.ini", "[s]\nk=1\n");
  CDataEnvironment environment(scratch.Path());
  const std::string before = scratch.Read("config/config.ini");
  const std::function<void()> writes[] = {
      [&] { environment.SetIniDataUser("s", "k", "text"); }, [&] { environment.SetIniDataUser("s", "k", 2); },
      [&] { environment.SetIniDataUser("s", "k", 2.5); },    [&] { environment.SetLanguage("Thai"); },
      [&] { environment.DelSessionIdUser("s", "k"); },       [&] { environment.DelSessionUser("s"); }};
  for (const auto& write : writes) {
    const test::TraceCapture trace;
    const auto fault = test::FileFault::FullDisk();
    write();
    EXPECT_EQ(trace.Text(), AnsiToUtf8(Formatted("\nQv_File: cannot save %s: %s ",
                                                 environment.GetPathConfigMain() + "config.ini", std::strerror(ENOSPC)))
                                .str());
  }
  EXPECT_EQ(scratch.Read("config/config.ini"), before);
}

TEST_F(Settings, ValuesStandAsTheProfileReadsThemAndALineEndIsRefusedAloud) {
  scratch.Write("program.ini", "[s]\nk=old\n");
  CDataEnvironment environment(scratch.Path());
  environment.SetIniDataUser("s", "blanks", " Night ");
  environment.SetIniDataUser("s", "quotes", "\"quoted\"");
  EXPECT_EQ(environment.GetIniData("s", "blanks", "") + '/' + environment.GetIniData("s", "quotes", ""),
            "Night/quoted");

  const CString secret = "pass\nword";
  for (const CString& file : {environment.GetPathConfigMain() + "config.ini", scratch.Path("program.ini")}) {
    const test::TraceCapture trace;
    if (file == scratch.Path("program.ini")) {
      EXPECT_EQ(environment.SetIniData("s", "k", secret), 0);
    } else {
      environment.SetIniDataUser("s", "k", secret);
    }
    EXPECT_EQ(trace.Text(),
              AnsiToUtf8(Formatted("\nQv_File: [s] k is not written to %s: its value holds a line end ", file)).str());
  }
  EXPECT_EQ(environment.GetIniData("s", "k", ""), "old");
}

TEST_F(Settings, TheInstallerCanMoveTheFoldersToTheUsersOwn) {
  scratch.Write("program.ini", "[System]\nUserDir=1");
  setenv("XDG_CONFIG_HOME", scratch.Native("home").c_str(), 1);
  EXPECT_EQ(CDataEnvironment(scratch.Path()).GetPathConfigMain(), scratch.Path("home/core_tests/config/"));
  EXPECT_TRUE(scratch.Has("home/core_tests/Temp"));
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Settings, TheUserFolderStaysInsideTheConfigurationFolder) {
  CDataEnvironment environment(scratch.Path());
  EXPECT_EQ(environment.GetPathUser(), "");
  // The last two differ only in a user-defined character after the GBK form of 张.
  const std::array<const char*, 3> cases[] = {{"admin", "", "config/Local/admin/"},
                                              {"a/b", "10.0.0.1:8080", "config/10.0.0.1_8080/a_b/"},
                                              {"..", "..", "config/__/__/"},
                                              {"\xD5\xC5\xAA\xA1", "", "config/Local/张\uE000/"},
                                              {"\xD5\xC5\xAA\xA2", "", "config/Local/张\uE001/"}};
  for (const auto& [user, address, folder] : cases) {
    environment.Init(user, "secret", address);
    EXPECT_EQ(environment.GetPathUser(), scratch.Path(folder));
    EXPECT_TRUE(scratch.Has(folder));
    EXPECT_EQ(environment.GetUser(), user);
  }
}

}  // namespace
}  // namespace dqv
