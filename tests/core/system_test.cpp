#include "dqv/core/fsystemapi.h"
#include "dqv/core/fsystemhardware.h"
#include "dqv/core/ftesttime.h"
#include "support/filefault.h"
#include "testing.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;
using Api = CFSystemApi;

TEST(SystemApi, CanonicalFolderNames) {
  const std::array<const char*, 3> cases[] = {
      {"", "", ""},
      {"c:/data//clips", R"(C:\DATA\CLIPS\)", R"(C:\DATA\)"},
      {R"(a\\\b\)", R"(A\\B\)", R"(A\\)"},
      {R"(C:\)", R"(C:\)", "C:"},
      {"/opt/\x81\x5C", "\\OPT\\\x81\x5C\\", R"(\OPT\)"},
  };
  for (const auto& [path, canonical, parent] : cases) {
    EXPECT_EQ(Api::DirNameFormat(path), canonical);
    EXPECT_EQ(Api::DirUp(path), parent);
  }
  EXPECT_TRUE(Api::DirIsSame("c:/A", R"(C:\a\)"));

  CString folder;
  CString name;
  EXPECT_TRUE(Api::GetFileName("c:/rec/a.avi", folder, name));
  EXPECT_FALSE(Api::GetFileName("/usr/lib", folder, name) || Api::GetFileName("bare", folder, name));
  EXPECT_EQ(folder + "|" + name, R"(C:\REC\|A.AVI)");
}

TEST(SystemApi, CreatesAndDeletesFoldersWithoutFollowingLinks) {
  const test::ScratchFolder scratch;
  scratch.Write("outside/precious", "");
  EXPECT_TRUE(Api::DirCreate(scratch.Path("tree/a/b")) && Api::DirCreate(scratch.Path("TREE/A")));
  EXPECT_FALSE(Api::DirCreate(scratch.Path("outside/precious/below")));
  scratch.Write("tree/a/.hidden", "");
  fs::create_symlink("../outside", scratch.Native("tree/link"));

  for (const char* refused : {"tree/link", "tree/link/", "tree/link/.", "missing", "outside/precious"}) {
    EXPECT_FALSE(Api::DirDelete(scratch.Path(refused))) << refused;
  }
  EXPECT_FALSE(Api::DirDelete(""));
  EXPECT_TRUE(Api::DirDelete(Api::DirNameFormat(scratch.Path("tree"))));
  EXPECT_THAT(scratch.List(), ElementsAre("outside/", "outside/precious"));
}

TEST(SystemApi, CopiesATree) {
  const test::ScratchFolder scratch;
  scratch.Write("src/src/车.txt", "new");
  scratch.Write("src/twin", "lower");
  scratch.Write("src/TWIN", "");
  scratch.Write("src2/src/车.txt", "old");
  EXPECT_TRUE(Api::DirCopy(scratch.Path("src"), scratch.Path("src2/")));
  EXPECT_EQ(scratch.List("src2"), scratch.List("src"));
  EXPECT_EQ(scratch.Read("src2/src/车.txt") + scratch.Read("src2/twin"), "newlower");
}

TEST(SystemApi, CopyingReportsFailure) {
  const test::ScratchFolder scratch;
  scratch.Write("src/f", "x");
  for (const char* inside : {"src", "SRC/sub/deeper", "other/../src/sub"}) {
    EXPECT_FALSE(Api::DirCopy(scratch.Path("src"), scratch.Path(inside))) << inside;
  }
  EXPECT_FALSE(Api::DirCopy(scratch.Path("missing"), scratch.Path("to")));
  EXPECT_THAT(scratch.List(), ElementsAre("src/", "src/f"));
  {
    const auto fault = test::FileFault::FullDisk();
    EXPECT_FALSE(Api::DirCopy(scratch.Path("src"), scratch.Path("to")));
  }
  fs::create_symlink(".", scratch.Native("src/loop"));
  EXPECT_FALSE(Api::DirCopy(scratch.Path("src"), scratch.Path("to")));
  EXPECT_THAT(scratch.List("to"), ElementsAre("f", "loop/"));
}

TEST(SystemApi, WholeFiles) {
  const test::ScratchFolder scratch;
  CString text = "unchanged";
  EXPECT_FALSE(Api::ReadFile(scratch.Path("f"), text) || Api::WriteFile(scratch.Path("missing/f"), ""));
  EXPECT_EQ(text, "unchanged");
  EXPECT_TRUE(Api::WriteFile(scratch.Path("f"), "") && Api::ReadFile(scratch.Path("f"), text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Api::FindFile(Api::GetExePath() + "core_tests"));
}

TEST(SystemApi, SpecialFoldersFollowTheDesktop) {
  const test::ScratchFolder scratch;
  const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  setenv("HOME", scratch.Native("home").c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  scratch.Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  EXPECT_EQ(Api::GetSpecialFolderPath(CSIDL_APPDATA, FALSE), scratch.Path("home/.config"));
  EXPECT_EQ(Api::GetSpecialFolderPath(CSIDL_PERSONAL, TRUE), scratch.Path("home/文档"));
  EXPECT_TRUE(scratch.Has("home/文档"));
  EXPECT_EQ(Api::GetSpecialFolderPath(999, FALSE), "");
  setenv("HOME", home.c_str(), 1);
}

TEST(SystemApi, RecognisesAddresses) {
  for (const char* address : {"192.168.1.10", "1..2.3.4.", "010.1.1.255"}) EXPECT_TRUE(Api::IsIp(address)) << address;
  for (const char* other : {"", "255.1.1.1", "0.1.2.3", "1.2.3", "1.2.3.4.5", "1.2.3.a", "1.2.3.4294967297"}) {
    EXPECT_FALSE(Api::IsIp(other)) << other;
  }
}

TEST(SystemApi, TraceCutsALongLine) {
  const test::TraceCapture trace;
  Api::Trace("\n%s", CString(std::string(20000, 'x')));
  EXPECT_EQ(trace.Text(), "\n" + std::string(10238, 'x'));
}

TEST(TestTime, TracesLapsAndTheTotal) {
  const test::TraceCapture trace;
  CFTestTime watch;
  std::this_thread::sleep_for(20ms);
  watch.TraceTime("100%s");
  watch.TraceTime("b");
  watch.TraceAllTime("c");
  int first = 0;
  int second = 0;
  int all = 0;
  ASSERT_EQ(std::sscanf(trace.Text().c_str(),
                        "\nCFTestTime: 100%%s: T = %dms \nCFTestTime: b: T = %dms \nCFTestTime: c: TAll = %dms ",
                        &first, &second, &all),
            3);
  EXPECT_GE(first, 19);
  EXPECT_GE(all, first + second);
}

TEST(Hardware, LoadsComeFromTheKernelsCounters) {
  const test::ScratchFolder proc;
  const auto advance = [&](const std::string& states, const char* uptime) {
    proc.Write("stat", "cpu  " + states + "\ncpu0 1\ncpu1 1\nintr 5\n");
    proc.Write("uptime", uptime);
  };
  advance("100 0 100 800 0 0 0 0 50 0", "10.00 16.00");
  CCpuUseRate meter;
  meter.Init(proc.Path());
  advance("120 5 105 860 10 0 0 0 70 0", "11.00 17.50");
  EXPECT_EQ(meter.GetUserCpu(), 30);
  EXPECT_EQ(meter.GetCpuByIdleTime(), 25);
  EXPECT_EQ(meter.GetUserCpu(), 0);
  advance("110 5 105 900 10 0 0 0 70 0", "");
  EXPECT_EQ(meter.GetUserCpu(), 1);
  EXPECT_EQ(meter.GetCpuByIdleTime(), -1);

  proc.Write("meminfo", "MemTotal:  4194304 kB\nMemFree: 1 kB\nMemAvailable:  1048576 kB\n");
  EXPECT_EQ(meter.GetMemoryLoad(), 75);
}

TEST(Hardware, DescribesThisMachine) {
  CCpuUseRate meter;
  int total = 0;
  int free = 0;
  meter.GetPhysicalMemory(total, free);
  EXPECT_GT(free, 0);
  EXPECT_GE(total, free);

  CCpuUseRate::GetDiskSpace("\\", total, free);
  CCpuUseRate::GetDiskSpace("Z:\\", total, free);
  EXPECT_EQ(total, fs::space("/").capacity >> 30);
  int allTotal = 1;
  meter.GetAllDiskSpace(allTotal, free);
  EXPECT_GT(allTotal, total);
}

}  // namespace
}  // namespace dqv
