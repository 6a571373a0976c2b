#include <dlfcn.h>

#include <csignal>

#include "support/childprocess.h"
#include "testing.h"

namespace dqv {
namespace {

using testing::MatchesRegex;

TEST(Library, LoadsUnloadsAndLoadsAfresh) {
  for (int round = 0; round < 2; ++round) {
    const test::TraceCapture trace;
    void* library = dlopen(DQV_LIBRARY, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_THAT(trace.Text(), MatchesRegex("src/dqv/library\\.cpp\\([0-9]+\\) : DQvPublicData\\.DLL 正在初始化!\n"));

    auto* format = static_cast<CString*>(dlsym(library, "_ZN3dqv12CFChangeType15s_formatDayTimeE"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(std::exchange(*format, "changed"), "%Y-%m-%d %H:%M:%S");

    ASSERT_EQ(dlclose(library), 0);
    EXPECT_THAT(trace.Text(), testing::EndsWith("DQvPublicData.DLL 正在终止!\n"));
    EXPECT_EQ(dlopen(DQV_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

TEST(Library, GivesTheFatalSignalsBackAtUnload) {
  constexpr std::array kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
  static volatile std::sig_atomic_t caught = 0;
  const sighandler_t earlier = [](int signal) { caught = signal; };
  for (const int signal : kSignals) std::signal(signal, earlier);

  void* library = dlopen(DQV_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const int signal : kSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    EXPECT_NE(action.sa_handler, earlier) << signal;
  }

  ASSERT_EQ(dlclose(library), 0);
  for (const int signal : kSignals) {
    std::raise(signal);
    EXPECT_EQ(caught, signal);
    std::signal(signal, SIG_DFL);
  }
}

TEST(Library, UnloadsFromAClientThatLinksNeitherLibrary) {
  const test::ProcessResult result = test::RunProcess({DQV_UNLOADER, DQV_LIBRARY});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
}

}  // namespace
}  // namespace dqv
