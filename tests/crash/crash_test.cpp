#include "dqv/platform/base/internal/text.h"
#include "support/childprocess.h"
#include "testing.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::MatchesRegex;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr char kPassword[] = "a password in an argument and in the environment";
constexpr int kCrashStatus = 255;
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

int Occurrences(const std::string& text, const std::string& wanted) {
  int count = 0;
  for (std::size_t at = 0; (at = text.find(wanted, at)) != std::string::npos; ++at) ++count;
  return count;
}

/// Runs a copy of victim.cpp's program in a folder of its own.
class Crash : public testing::Test {
 protected:
  Crash() {
    fs::create_directory(folder_.Native("tmp"));
    Install("v1.0/victim");
  }

  void Install(const std::string& name) {
    program_ = folder_.Native(name);
    fs::create_directories(program_.parent_path());
    fs::copy_file(DQV_VICTIM, program_);
  }

  /// Sanitizers leave the signals alone unless `options` say otherwise.
  test::ProcessResult Run(const std::string& way,
                          const std::string& options = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0") const {
    return test::RunProcess({"env", "ASAN_OPTIONS=" + options, "TSAN_OPTIONS=" + options, "TZ=CST-8",
                             "TMPDIR=" + folder_.Native("tmp"), "SECRET="s + kPassword, program_, way, kPassword},
                            program_.parent_path());
  }

  std::string Report() const { return folder_.Read("v1.0/victim.rpt"); }

  std::string Debug(const std::string& command) const {
    return test::RunProcess({"gdb", "-nx", "-batch", "-ex", command, program_, folder_.Native("v1.0/victim.dmp")})
        .output;
  }

  test::ScratchFolder folder_;
  fs::path program_;
};

struct Way {
  const char* name;
  const char* exception;
  const char* function;  ///< One that the call stack and the dump must show.
};

void PrintTo(const Way& way, std::ostream* stream) { *stream << way.name; }

class CrashOfEachKind : public Crash, public testing::WithParamInterface<Way> {};

TEST_P(CrashOfEachKind, LeavesOneReportAndADump) {
  const Way& way = GetParam();
  if (kSanitized && way.name == "allocator_lock"sv) GTEST_SKIP() << "Sanitizers bring their own allocator.";

  const test::ProcessResult result = Run(way.name);
  ASSERT_EQ(result.status, kCrashStatus) << result.output;
  EXPECT_THAT(folder_.List(), ElementsAre("tmp/", "v1.0/", "v1.0/victim", "v1.0/victim.dmp", "v1.0/victim.rpt"));
  EXPECT_EQ(Occurrences(Report(), "Exception report"), 1);
  EXPECT_THAT(Report(), HasSubstr("Exception code: "s + way.exception + "\r\n"));
  EXPECT_THAT(Report(), ContainsRegex(" victim "s + way.function + "[^\r]*  victim.cpp line [0-9]+\r\n"));
  EXPECT_THAT(Debug("backtrace 20"), ContainsRegex("\n#[^\n]* "s + way.function));
}

constexpr char kAccessViolation[] = "C0000005 ACCESS_VIOLATION";

constexpr Way kWays[] = {
    {"null_call", kAccessViolation, "victim::CallNull"},
    {"overflow", "C00000FD STACK_OVERFLOW", "victim::Recurse"},
    {"worker_overflow", "C00000FD STACK_OVERFLOW", "victim::Recurse"},
    {"two_threads", kAccessViolation, "victim::WriteToNull"},
    {"allocator_lock", kAccessViolation, "victim::CrashInsideAllocator"},
    {"loader_lock", kAccessViolation, "victim::CrashWhileLoaderIsLocked"},
    {"time_zone_lock", kAccessViolation, "victim::CrashWhileTimeZoneIsLocked"},
    {"smashed_stack", kAccessViolation, "victim::CrashWithSmashedStack"},
    {"no_descriptors", kAccessViolation, "victim::CrashWithoutDescriptors"},
    {"own_handler", kAccessViolation, "victim::CrashInOwnHandler"},
    {"beyond_file", "C0000006 IN_PAGE_ERROR", "victim::ReadBeyondFile"},
    {"divide", "C0000094 INT_DIVIDE_BY_ZERO", "main"},
    {"divide_real", "C000008E FLT_DIVIDE_BY_ZERO", "victim::DivideReal"},
    {"illegal", "C000001D ILLEGAL_INSTRUCTION", "main"},
    {"breakpoint", "80000003 BREAKPOINT", "main"},
    {"uncaught", "40000015 Aborted", "main"},
    {"no_pointers", "40000015 ", "main"},
};

INSTANTIATE_TEST_SUITE_P(, CrashOfEachKind, testing::ValuesIn(kWays));

TEST_F(Crash, ReportHasEverySection) {
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(Run("null").status, kCrashStatus);

  const std::string source = test::RunProcess({"grep", "-n", "^void WriteToNull", DQV_VICTIM_SOURCE}).output;
  const std::string address = "[0-9A-F]{16}";
  const std::string frame = address + ":" + address + "  ";
  EXPECT_THAT(Report(), MatchesRegex("Exception report created by \r\n"
                                     "Created time Created time  [0-9:]{8} [0-9/]{10}\r\n"
                                     "Victim version 2.1.3b\r\n={51}\r\n\r\n"
                                     "System details:\r\n-{15}\r\n\r\n"
                                     "Operating System:      [^\r]+, kernel [0-9.]+ build [0-9]+\r\n"
                                     "Processor Information: Vendor: [^\r]+\r\n"
                                     "Memory Information:    Memory Used [^\r]+\r\n\r\n"
                                     "Exception Details:\r\n-{18}\r\n\r\n"
                                     "Exception code: C0000005 ACCESS_VIOLATION\r\n"
                                     "Fault address:  " +
                                     address + " [0-9A-F]{2}:[0-9A-F]{8} [^\r]+/v1.0/victim\r\n\r\n" +
                                     "Call stack:\r\n-{11}\r\n\r\n"
                                     "Address   Frame    Moulde     Function\t\t\t        SourceFile\r\n" +
                                     frame + "victim victim::WriteToNull\\(int\\)\\+[0-9A-F]{1,2}  victim.cpp line " +
                                     std::to_string(ToInt(source)) + "\r\n" + frame + "victim victim::Crash.*"));

  std::tm created{};
  strptime(Report().substr(Report().find("time  ")).c_str(), "time  %T %Y/%m/%d", &created);
  const std::time_t utc = timegm(&created) - 8 * 3600;
  EXPECT_TRUE(before <= utc && utc <= std::time(nullptr)) << Report();
}

TEST_F(Crash, DumpHasEveryThreadAndNoSecrets) {
  const test::ProcessResult result = Run("company");
  ASSERT_EQ(result.status, kCrashStatus) << result.output;
  EXPECT_THAT(result.output, IsEmpty());
  EXPECT_THAT(Report(), ContainsRegex(" libDQvPlatform.so[.0-9]* dqv::WriteTrace[^\r]*  trace.cpp line"));

  EXPECT_THAT(Debug("backtrace"), ContainsRegex("SIGSEGV.*#0 [^\n]*victim::WriteToNull.*dqv::WriteTrace"));
  EXPECT_EQ(Occurrences(Debug("thread apply all backtrace"), "victim::WaitForever"), 20);
  EXPECT_THAT(Debug("info sharedlibrary"), HasSubstr("libDQvPublicData.so"));

  const std::string dump = folder_.Read("v1.0/victim.dmp");
  EXPECT_LT(dump.size(), kSanitized ? 8U << 20 : 1U << 20);  // A sanitizer keeps much data on each stack.
  for (const char* secret : {"################", kPassword}) {
    EXPECT_EQ(Occurrences(dump, secret), 0) << secret;
  }
}

TEST_F(Crash, StopsThreadsThatBlockEverySignal) {
  const test::ProcessResult result = Run("deaf_threads");
  EXPECT_EQ(result.status, kCrashStatus);
  EXPECT_THAT(Report(), HasSubstr("victim::CrashAmongDeafThreads"));
  if (!kSanitized) {
    EXPECT_THAT(result.output, IsEmpty());
  }
}

TEST_F(Crash, StrippedProgramGetsOffsetsThatLeadToTheFunction) {
  ASSERT_EQ(test::RunProcess({"strip", program_}).status, 0);
  ASSERT_EQ(Run("null").status, kCrashStatus);

  const std::string report = Report();
  const std::string frame = report.substr(report.find("SourceFile\r\n") + 12);
  ASSERT_THAT(frame, MatchesRegex("[0-9A-F:]{33}  00[0-9A-F]{2}:[0-9A-F]{8} [^\r]+/v1.0/victim\r\n.*"));
  const std::string offset = frame.substr(40, 8);
  EXPECT_THAT(test::RunProcess({"addr2line", "-Cf", "-j", ".text", "-e", DQV_VICTIM, offset}).output,
              HasSubstr("WriteToNull"));
}

TEST_F(Crash, FilesAreNamedAfterTheProgramAndReplaceOlderOnes) {
  folder_.Write("names/client.1.rpt", std::string(1 << 16, 'o'));
  for (const char* name : {"names/client.1.exe", "names/odd.rpt"}) {
    Install(name);
    EXPECT_EQ(Run("null").status, kCrashStatus);
  }
  EXPECT_THAT(folder_.List("names"),
              ElementsAre("client.1.dmp", "client.1.exe", "client.1.rpt", "odd.dmp", "odd.rpt", "odd.rpt.rpt"));
  EXPECT_THAT(folder_.Read("names/client.1.rpt"), Not(HasSubstr("ooo")));
  EXPECT_EQ(fs::status(folder_.Native("names/client.1.rpt")).permissions(), kOwnerOnly);
  EXPECT_EQ(fs::status(folder_.Native("names/client.1.dmp")).permissions(), kOwnerOnly);
}

TEST_F(Crash, FallsBackToTheTemporaryFolderAndFollowsNoLink) {
  // Unlike missing rights, a folder in the file's place stops root too.
  folder_.Write("v1.0/victim.rpt/in the way", "");
  folder_.Write("v1.0/victim.dmp/in the way", "");
  folder_.Write("precious", "untouched");
  fs::create_symlink(folder_.Native("precious"), folder_.Native("tmp/victim.rpt"));
  fs::create_hard_link(folder_.Native("precious"), folder_.Native("tmp/victim.dmp"));

  EXPECT_EQ(Run("null").status, kCrashStatus);
  EXPECT_EQ(folder_.Read("precious"), "untouched");
  EXPECT_THAT(folder_.Read("tmp/victim.rpt"), HasSubstr("victim::WriteToNull"));
  EXPECT_TRUE(folder_.Read("tmp/victim.dmp").starts_with("\177ELF"));

  fs::remove_all(folder_.Native("tmp"));
  EXPECT_EQ(Run("null").status, kCrashStatus);
}

// The stopped threads go on once the files are written, so that the sanitizer can have a lock that one of them held.
TEST_F(Crash, SanitizerAddsItsOwnReport) {
  if (!kSanitized) GTEST_SKIP() << "Needs a sanitizer build.";
  for (const char* way : {"null", "loader_busy"}) {
    SCOPED_TRACE(way);
    fs::remove(folder_.Native("v1.0/victim.rpt"));
    const test::ProcessResult result = Run(way, "exitcode=42");
    EXPECT_EQ(result.status, 42);
    EXPECT_THAT(result.output, ContainsRegex("Sanitizer: SEGV.*WriteToNull"));
    EXPECT_THAT(Report(), HasSubstr("victim::WriteToNull"));
  }
}

}  // namespace
}  // namespace dqv
