#include "dqv/web/internal/passwordcheck.h"

#include "dqv/web/internal/webintervals.h"
#include "support/scratchstore.h"
#include "support/scriptedpeer.h"
#include "testing.h"

namespace dqv {
namespace {

using test::ScriptedPeer;

std::string Answer(const std::string& result) {
  return ScriptedPeer::Reply(200,
                             "<e:Envelope xmlns:e='e' xmlns:n='n'><e:Header/><e:Body><n:CheckTerminalPwResponse>"
                             "<CheckTerminalPwResult>" +
                                 result +
                                 "</CheckTerminalPwResult>"
                                 "</n:CheckTerminalPwResponse></e:Body></e:Envelope>");
}

class PasswordCheck : public testing::Test {
 protected:
  PasswordCheck() {
    SDataDeviceInfo record;
    record.sId = "D1";
    record.sIp = "10.0.0.1;A0123;B77";
    record.sUser = "司机"_ansi;
    record.sKey = "</a>&secret";
    CQvDataInfo::GetData()->m_dataDevice.AddData(record);
  }

  test::ScratchStore scratch;
  HttpClient client;
};

TEST_F(PasswordCheck, SendsTheSerialNumberAndLoginAsSoap) {
  const ScriptedPeer service({Answer("1"), Answer("1")});
  EXPECT_EQ(CheckTerminalPassword(service.Host(), "D1", client), 1);
  CDataEnvironment::GetData()->SetIniDataUser("System", "WebServiceNamespace", "fleet.example");
  EXPECT_EQ(CheckTerminalPassword(service.Host(), "D1", client), 1);

  const std::vector<std::string> requests = service.Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_THAT(requests[0], testing::StartsWith("POST /ddns_service.asmx HTTP/1.1\r\n"));
  EXPECT_THAT(requests[0], HasSubstr("Content-Type: text/xml; charset=utf-8\r\n"
                                     "SOAPAction: \"cms.example/CheckTerminalPw\"\r\n"));
  EXPECT_THAT(requests[1], HasSubstr("SOAPAction: \"fleet.example/CheckTerminalPw\"\r\n"));
  EXPECT_THAT(requests[1], testing::EndsWith(
                               R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
                               R"(<CheckTerminalPw xmlns="fleet.example"><serial>B77</serial><username>司机</username>)"
                               "<userpassword>&lt;/a&gt;&amp;secret</userpassword></CheckTerminalPw>"
                               "</soap:Body></soap:Envelope>"));
}

TEST_F(PasswordCheck, AnythingButAnAcceptanceGetsOneMoreTry) {
  const std::string refusal = Answer("-1");
  const std::string fault = ScriptedPeer::Reply(500, "<Envelope><Body><Fault/></Body></Envelope>");
  const std::string cutShort = Answer("1").substr(0, 100);
  std::string deep;
  for (int level = 0; level < 50'000; ++level) deep += "<a>";
  const struct {
    std::vector<std::string> replies;
    int result;
  } cases[] = {
      {{Answer("0")}, 1},
      {{Answer(" -2\n")}, 1},
      {{refusal, refusal}, 0},
      {{refusal, Answer("+1")}, 1},
      {{fault, Answer("1")}, 1},
      {{fault, fault}, 0},
      {{cutShort, cutShort}, 0},
      {{Answer(""), Answer("1x")}, 0},
      {{ScriptedPeer::Reply(200, "<html/>"), Answer(deep)}, 0},
      {{refusal, ""}, 0},
  };
  for (const auto& [replies, result] : cases) {
    const ScriptedPeer service(replies);
    EXPECT_EQ(CheckTerminalPassword(service.Host(), "D1", client), result) << replies[0];
    EXPECT_EQ(service.Requests().size(), replies.size()) << replies[0];
  }
}

TEST_F(PasswordCheck, AServiceThatCannotBeReachedLetsTheRecorderThrough) {
  const test::TraceCapture trace;
  const ScriptedPeer silent;
  TheWebIntervals().passwordCheck.silence = 50ms;
  EXPECT_EQ(CheckTerminalPassword(silent.Host(), "D1", client), 1);
  EXPECT_EQ(CheckTerminalPassword(Formatted("127.0.0.1:%d", test::kClosedPort), "D1", client), 1);
  // A proxy that answers for a service behind it that is down.
  for (const int status : {502, 503, 504}) {
    const ScriptedPeer gateway({ScriptedPeer::Reply(status, "<html/>")});
    EXPECT_EQ(CheckTerminalPassword(gateway.Host(), "D1", client), 1) << status;
    EXPECT_EQ(gateway.Requests().size(), 1) << status;
  }
  TheWebIntervals() = {};
  EXPECT_THAT(trace.Text(), HasSubstr("D1 is let through"));
  EXPECT_THAT(trace.Text(), Not(HasSubstr("secret")));
}

TEST_F(PasswordCheck, RefusesWithoutARequestWhatCannotBeAsked) {
  const ScriptedPeer service;
  EXPECT_EQ(CheckTerminalPassword(service.Host(), "unknown", client), 0);
  EXPECT_EQ(CheckTerminalPassword(service.Host(), "", client), 0);
  EXPECT_EQ(CheckTerminalPassword("", "D1", client), 0);
  EXPECT_EQ(CheckTerminalPassword("no host:at all", "D1", client), 0);
  EXPECT_THAT(service.Requests(), IsEmpty());
}

}  // namespace
}  // namespace dqv
