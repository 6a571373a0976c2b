/*
 * Tests the usage reports that CFAppWebInfo sends to a collector: a begin report from Init,
 * repeated duration reports, and an end report when the period is closed by Delete, by another
 * Init or by the destructor. The simulator records what arrives, and a scripted peer plays
 * collectors that hang up or stall. The last test covers the table that names the operating system
 * in the begin report. Report intervals are state shared by the whole process, so a test that
 * shortens them puts them back.
 */
#include "dqv/web/fappwebinfo.h"

#include "dqv/web/internal/osname.h"
#include "dqv/web/internal/webintervals.h"
#include "support/childprocess.h"
#include "support/eventually.h"
#include "support/scriptedpeer.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

using test::ScriptedPeer;

TEST(UsageAnalytics, EachInitBeginsAPeriodThatIsEnded) {
  test::Simulator simulator;
  {
    CFAppWebInfo analytics;
    // There is no period yet, so this must send nothing; the count of four requests below would
    // show it.
    analytics.Delete();
    const SFAppWebInfoEx extra{.appVersion = "2 \"昞\"&"_ansi};
    analytics.Init(simulator.Host(), "k&1", "台 1"_ansi, &extra);
    // Ends the first period before it begins the second. The id of 2000 bytes is cut to 1023, as
    // the last request shows.
    analytics.Init(simulator.Host(), "k", std::string(2000, 'd'), nullptr);
  }
  const std::vector<std::string> requests = simulator.Requests();
  ASSERT_EQ(requests.size(), 4U);
  const OsVersion system = RunningOsVersion();
  EXPECT_EQ(PercentDecode(Utf8View(requests[0])).str(),
            FormatText(R"(GET /i?app_key=k&1&device_id=台 1&sdk_version=&begin_session=1&metrics= {"_os": "%s",)"
                       R"("_os_version": "%s","_device": "","_resolution": "","_carrier": "",)"
                       R"("_app_version": "2 \"昞\"&"})",
                       {system.distribution.View(), system.distributionVersion.View()}));
  // Decoding hides whether the "&" inside the value was escaped, so the raw end of the request is
  // checked as well.
  EXPECT_THAT(requests[0], testing::EndsWith("%26%22%7D"));
  EXPECT_EQ(requests[1], "GET /i?app_key=k%261%20&device_id=%E5%8F%B0%201%20&end_session=1");
  EXPECT_EQ(requests[3], "GET /i?app_key=k%20&device_id=" + std::string(1023, 'd') + "%20&end_session=1");
}

/// The transport's clean-up must come after the client's statics, which may still report.
TEST(UsageAnalytics, AClientThatEndsWithThemInAStaticEndsCleanly) {
  test::Simulator simulator;
  const test::ScratchFolder scratch;
  test::ChildProcess client({DQV_USAGE_CLIENT, simulator.Host(), scratch.Native("end")});
  // Waits until the client has reported, so that its end falls within a running period.
  EXPECT_TRUE(test::Eventually([&] { return !simulator.Requests().empty(); }));
  scratch.Write("end", "");
  const test::ProcessResult result = client.Wait();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, Not(HasSubstr("ThreadSanitizer"))) << result.output;
  EXPECT_THAT(simulator.Requests().back(), HasSubstr("end_session"));
}

TEST(UsageAnalytics, DurationsAreReportedAgainAfterADeleteAndAfterFailures) {
  TheWebIntervals().usageReport = 5ms;
  // Empty replies: the peer takes a request and hangs up without a byte, so every report to it
  // fails.
  const ScriptedPeer hangsUp(std::vector<std::string>(10'000));
  test::Simulator simulator;
  CFAppWebInfo analytics;
  analytics.Init(hangsUp.Host(), "k", "d", nullptr);
  // The begin report and at least two more: failures do not stop the reporting.
  EXPECT_TRUE(test::Eventually([&] { return hangsUp.Requests().size() >= 3; }));
  analytics.Delete();

  analytics.Init(simulator.Host(), "k", "d", nullptr);
  EXPECT_TRUE(test::Eventually(
      [&] { return simulator.Requests("GET /i?app_key=k%20&device_id=d%20&session_duration=30").size() >= 2; }));
  analytics.Delete();
  // Read without waiting, since Delete returns after the end report has been sent.
  EXPECT_THAT(simulator.Requests().back(), HasSubstr("end_session"));
  TheWebIntervals() = {};
}

TEST(UsageAnalytics, StoppingWaitsOnlyAFewSecondsForACollectorThatStalls) {
  // At five seconds a byte this reply would take well over an hour, yet the line is never silent
  // for longer than that.
  const std::string trickle = ScriptedPeer::Reply(200, std::string(1000, 'x'));
  struct Case {
    const char* stop;
    std::vector<std::string> replies;  // None: it never answers. Else one byte every five seconds.
  };
  for (const Case& c :
       {Case{"Delete", {}}, Case{"Delete", {trickle}}, Case{"Init", {}}, Case{"destructor", {trickle}}}) {
    SCOPED_TRACE(c.stop + std::to_string(c.replies.size()));
    const ScriptedPeer collector(c.replies, c.replies.empty() ? 0s : 5s);
    auto analytics = std::make_unique<CFAppWebInfo>();
    analytics->Init(collector.Host(), "k", "d", nullptr);
    // Stopping must meet a request that is already under way, so the begin report has to have
    // arrived first.
    ASSERT_TRUE(test::Eventually([&] { return !collector.Requests().empty(); }));

    const auto start = std::chrono::steady_clock::now();
    if (c.stop == "Delete"sv) analytics->Delete();
    // The new period goes to a port that refuses at once, so the time measured is that of ending
    // the old one.
    if (c.stop == "Init"sv) analytics->Init(Formatted("127.0.0.1:%d", test::kClosedPort), "k", "d", nullptr);
    if (c.stop == "destructor"sv) analytics.reset();
    // About three seconds: a second for the request under way, two for the end report, and room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // With the silent collector the end report must still come, as the second request after the
    // begin report.
    if (c.replies.empty()) {
      EXPECT_TRUE(test::Eventually([&] { return collector.Requests().size() == 2; }));
      EXPECT_THAT(collector.Requests().back(), HasSubstr("end_session=1"));
    }
  }
}

TEST(UsageAnalytics, ASystemIsNamedByTheFirstRowThatFits) {
  using enum OsVersion::Platform;
  using enum OsVersion::Product;
  constexpr WORD kEnterprise = OsVersion::kSuiteEnterprise;
  // The text is the name, a slash and the edition, which may be empty. A personal suite gives the
  // Home Edition when its bit stands alone; with one more bit set the row no longer fits and the
  // result is Professional. The R2 row comes out without an edition although the enterprise bit is
  // set.
  const std::pair<OsVersion, const char*> cases[] = {
      {{Unknown, 5, 1}, "unknown OperatingSystem./"},
      {{WindowsNt, 10, 0}, "unknown OperatingSystem./"},
      {{Windows9x, 4, 0}, "Microsoft Windows 95/"},
      {{WindowsNt, 5, 1, 0, Workstation, OsVersion::kSuitePersonal}, "Microsoft Windows XP/Home Edition"},
      {{WindowsNt, 5, 1, 0, Workstation, OsVersion::kSuitePersonal | 1}, "Microsoft Windows XP/Professional"},
      {{WindowsNt, 5, 2, 0, Workstation, 0, false, true}, "Microsoft Windows XP Professional x64 Edition/"},
      {{WindowsNt, 5, 2, 0, Server, kEnterprise, false, true}, "Microsoft Windows Server 2003/Enterprise Edition"},
      {{WindowsNt, 5, 2, 0, Server, kEnterprise, true}, "Microsoft Windows Server 2003 R2/"},
      {{WindowsNt, 6, 0, 0, DomainController, kEnterprise}, "Microsoft Windows Server 2008/Enterprise"},
      {{WindowsNt, 6, 1, 0, Workstation}, "Microsoft Windows 7/"},
      {{.platform = Linux, .major = 6, .minor = 1, .distribution = "Debian", .distributionVersion = "12"}, "Debian/12"},
  };
  for (const auto& [version, text] : cases) EXPECT_EQ(GetOsName(version) + '/' + GetOsEdition(version), text);
}

}  // namespace
}  // namespace dqv
