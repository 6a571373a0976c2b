#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/internal/process.h"
#include "dqv/platform/base/thread.h"
#include "dqv/platform/ui/internal/sound.h"
#include "support/childprocess.h"
#include "support/eventually.h"
#include "testing.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

bool HasChildren() {
  siginfo_t child{};
  return waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) == 0;
}

class Shell : public testing::Test {
 protected:
  Shell() { fs::current_path(folder_.Native()); }

  CString WriteScript(const std::string& name, const std::string& body) {
    const CString path = folder_.Write(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(folder_.Native(name), fs::perms::owner_all);
    return path;
  }

  /// The script writes its folder and its arguments to "report".
  CString WriteReporter(const std::string& name) {
    return WriteScript(name, R"(printf '[%s]' "${PWD##*/}" "$@" >)" + folder_.Native("report"));
  }

  test::ScratchFolder folder_;
  test::TraceCapture trace_;
};

TEST(CommandLine, FollowsTheQuotingRules) {
  const std::pair<CString, std::vector<CString>> cases[] = {
      {" \t", {}},
      {R"( a  "b c"d "" )", {"a", "b cd", ""}},
      {R"(a\\b\ c\\\"d e\\"f g")", {R"(a\\b\)", R"(c\"d)", R"(e\f g)"}},
      {R"("say ""hi""" "open end)", {R"(say "hi")", "open end"}},
      {R"("乗" x)"_ansi, {"乗"_ansi, "x"}},  // Its second byte is a backslash.
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(SplitCommandLine(line), words) << line;
}

TEST_F(Shell, AProgramGetsItsWordsWithoutAShell) {
  const CString program = WriteReporter("bin/my tool");
  const std::string here = fs::current_path().filename();
  EXPECT_EQ(CFSystemApi::OpenExe(program, R"(-x "公交 1" $HOME;*)"_ansi, TRUE), 1);
  EXPECT_EQ(folder_.Read("report"), "[" + here + "][-x][公交 1][$HOME;*]");
  EXPECT_THAT(trace_.Text(), HasSubstr("OpenExe cmd: -x"));
  EXPECT_EQ(CFSystemApi::OpenExe(program, R"("MY TOOL" a)", TRUE), 1);
  EXPECT_EQ(folder_.Read("report"), "[" + here + "][a]");

  EXPECT_EQ(CFSystemApi::OpenExe("BIN\\MY TOOL", "b", FALSE), 1);
  EXPECT_TRUE(test::Eventually([] { return !HasChildren(); }));
  EXPECT_EQ(folder_.Read("report"), "[bin][b]");
}

/// The threads of this process.
std::size_t ThreadCount() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST_F(Shell, ProgramsThatRunOnShareOneWaitingThreadAndAreAllReaped) {
  StartProgram({"true"}).wait();  // The waiting thread is there from now on.
  const std::size_t before = ThreadCount();
  std::vector<std::future<int>> ends;
  for (int exitCode = 0; exitCode < 20; ++exitCode) {
    ends.push_back(
        StartProgram({"sh", "-c", "until [ -e go ]; do sleep 0.01; done; exit " + std::to_string(exitCode)}));
  }
  EXPECT_EQ(ThreadCount(), before);
  EXPECT_EQ(ThreadsRunningOn(), 0);
  folder_.Write("go", "");
  for (int exitCode = 0; exitCode < 20; ++exitCode) EXPECT_EQ(ends[exitCode].get(), exitCode);
  EXPECT_TRUE(test::Eventually([] { return !HasChildren(); }));
}

TEST_F(Shell, WhatCannotBeStartedIsAFailure) {
  EXPECT_EQ(CFSystemApi::OpenExe("missing", "a", TRUE), 0);
  const CString text = folder_.Write("sh", "not a program");
  EXPECT_EQ(CFSystemApi::OpenExe("sh", "", FALSE), 0);
  EXPECT_THAT(trace_.Text(), IsEmpty());
  EXPECT_EQ(CFSystemApi::OpenExe(text, "", TRUE), 0);
  EXPECT_EQ(trace_.Text(), "\nWq_CFSystemApi::OpenExe Faild ..");
  EXPECT_FALSE(HasChildren());
}

TEST_F(Shell, AFileGoesToTheOpenerByItsWholePath) {
  setenv("PATH", folder_.Native("bin").c_str(), 1);
  folder_.Write("-录像.avi", "");
  EXPECT_EQ(CFSystemApi::OpenFile("-录像.avi"_ansi), 0);
  // The caller learns only that the opener started: it neither waits for its answer nor for its end.
  WriteScript("bin/xdg-open", "exit 3");
  EXPECT_EQ(CFSystemApi::OpenFile("-录像.avi"_ansi), 1);
  EXPECT_TRUE(test::Eventually([] { return !HasChildren(); }));  // Before the script changes under its shell.
  mkfifo("go", 0600);
  WriteScript("bin/xdg-open", "read word <go");
  EXPECT_EQ(CFSystemApi::OpenFile("-录像.avi"_ansi), 1);
  EXPECT_TRUE(HasChildren());
  std::ofstream("go") << "go\n";
  EXPECT_TRUE(test::Eventually([] { return !HasChildren(); }));
  WriteReporter("bin/xdg-open");
  EXPECT_EQ(CFSystemApi::OpenFile("-录像.avi"_ansi), 1);
  EXPECT_TRUE(test::Eventually([] { return !HasChildren(); }));
  EXPECT_THAT(folder_.Read("report"), testing::EndsWith("][" + (fs::current_path() / "-录像.avi]").native()));

  EXPECT_EQ(CFSystemApi::OpenFile("missing.avi"), 0);
  EXPECT_THAT(trace_.Text(), HasSubstr("Cannot find the file : missing.avi"));
}

TEST_F(Shell, ChoosingSeveralFilesIsNotOffered) {
  CStringArray paths;
  paths.Add("kept");
  EXPECT_EQ(CFSystemApi::ChooseFile("", {"avi"}, folder_.Path(), nullptr, paths), 0);
  EXPECT_THAT(paths, ElementsAre("kept"));
  EXPECT_EQ(trace_.Text(), "Wq 很懒，还没做。");
}

TEST_F(Shell, ProcessesAreMatchedByTheirWholeName) {
  const std::string stem = "p" + std::to_string(getpid()) + "-with-a-long-name";
  fs::copy_file("/bin/sleep", stem + "-a");
  fs::create_symlink("/bin/sleep", stem + "-b");
  test::ChildProcess copy({"./" + stem + "-a", "600"});
  const test::ChildProcess link({"./" + stem + "-b", "600"});
  EXPECT_TRUE(
      test::Eventually([&] { return CFSystemApi::FindProcess(stem + "-A") && CFSystemApi::FindProcess(stem + "-b"); }));
  for (const std::string& other : {stem, stem.substr(0, 15), stem + "-ab", ""s}) {
    ASSERT_EQ(CFSystemApi::FindProcess(other), 0) << other;
    EXPECT_EQ(CFSystemApi::CloseProcess(other), 1);
  }

  EXPECT_EQ(CFSystemApi::CloseProcess(stem + "-A"), 1);
  EXPECT_TRUE(test::Eventually([&] { return !CFSystemApi::FindProcess(stem + "-a"); })) << "a zombie does not count";
  EXPECT_EQ(copy.Wait().status, 128 + SIGKILL);
  EXPECT_EQ(CFSystemApi::FindProcess(stem + "-b"), 1);
}

/// The sound card is the file "heard".
class Sound : public Shell {
 protected:
  Sound() {
    folder_.Write("alsa.conf", "pcm.default { type file; file heard; format raw; slave.pcm { type null } }");
    setenv("ALSA_CONFIG_PATH", folder_.Native("alsa.conf").c_str(), 1);
    setenv("CANBERRA_DRIVER", "alsa", 1);
    setenv("XDG_CACHE_HOME", folder_.Native().c_str(), 1);
  }

  bool HasHeard(const std::function<bool(const std::string&)>& isIt) const {
    return test::Eventually([&] { return folder_.Has("heard") && isIt(folder_.Read("heard")); });
  }
};

TEST_F(Sound, AFilePlaysInTheBackgroundUntilItIsStopped) {
  // Through a pipe, the sound gets only as far as we have listened.
  mkfifo("heard", 0600);
  const Descriptor speaker(open("heard", O_RDONLY | O_NONBLOCK));
  constexpr std::size_t kSamples = 8 << 20;
  // One channel of 8 bits, at only 100 Hz because this device holds an hour of sound back.
  folder_.Write("报警.wav",
                "RIFF\x24\0\x80\0WAVEfmt \x10\0\0\0\1\0\1\0\x64\0\0\0\x64\0\0\0\1\0\x08\0data\0\0\x80\0tone"sv);
  fs::resize_file("报警.wav", 44 + kSamples);

  CFSystemApi::Play_Sound(folder_.Path("报警.wav"));
  std::string heard(1 << 16, '\0');
  ASSERT_TRUE(test::Eventually([&] { return read(speaker.Get(), heard.data(), heard.size()) > 0; }));
  EXPECT_TRUE(heard.starts_with("tone"));
  CFSystemApi::Play_Sound("");
  fcntl(speaker.Get(), F_SETFL, 0);
  std::size_t total = 0;
  for (ssize_t count = 0; (count = read(speaker.Get(), heard.data(), heard.size())) > 0;) total += count;
  EXPECT_LT(total, kSamples / 2);
}

TEST_F(Sound, AnAliasPlaysAndAnUnknownNameDoesNot) {
  EXPECT_FALSE(PlaySound("nothing"));
  EXPECT_FALSE(PlaySound(folder_.Path("missing.wav")));
  CFSystemApi::Play_Sound("SystemHand");
  EXPECT_TRUE(HasHeard([](const std::string& heard) { return heard.find_first_not_of('\0') != std::string::npos; }));
}

TEST_F(Sound, NoDeviceIsAFailure) {
  folder_.Write("alsa.conf", "");
  EXPECT_FALSE(PlaySound("bell"));
}

}  // namespace
}  // namespace dqv
