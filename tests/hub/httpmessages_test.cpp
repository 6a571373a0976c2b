#include "dqv/hub/dvrhub.h"
#include "dqv/hub/internal/hubintervals.h"
#include "dqv/hub/internal/messagereader.h"
#include "support/eventually.h"
#include "support/scriptedpeer.h"
#include "support/simulator.h"
#include "support/tracecapture.h"
#include "testing.h"

namespace dqv {
namespace {

using test::Eventually;

int Occurrences(std::string_view text, std::string_view part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Inbox {
 public:
  static void Receive(std::uintptr_t user, Tamso_MsgInfo* message, char* id) {
    auto& inbox = *reinterpret_cast<Inbox*>(user);
    const std::lock_guard lock(inbox.mutex_);
    inbox.lines_.push_back(Formatted("%d %d %s %s", message->source, message->kind, id, +message->text));
    inbox.numbers_.push_back(reinterpret_cast<Tamso_MsgInfoWhole*>(message)->number);
  }

  std::vector<CString> Lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  std::uint64_t Number(std::size_t index) {
    const std::lock_guard lock(mutex_);
    return numbers_.at(index);
  }

 private:
  std::mutex mutex_;
  std::vector<CString> lines_;
  std::vector<std::uint64_t> numbers_;
};

TEST(BuiltInMessages, TheStreamReconnectsAndNeitherLosesNorRepeatsAMessage) {
  TheHubIntervals().reconnect = 5ms;
  test::Simulator simulator;
  Inbox inbox;
  CNetManage manage;
  manage.RegisterMsgCallBack(reinterpret_cast<std::uintptr_t>(&inbox), Inbox::Receive);
  ASSERT_TRUE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", simulator.Port()));
  EXPECT_FALSE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", 0));
  ASSERT_TRUE(Eventually([&] { return !simulator.Requests("/messages").empty(); }));

  simulator.SendMessage(3, "车 1", "超速 100%\n");
  EXPECT_TRUE(Eventually([&] { return inbox.Lines().size() == 1; }));
  simulator.Control("hang-up");
  simulator.SendMessage(5, "D2", "");
  EXPECT_TRUE(Eventually([&] { return inbox.Lines().size() >= 2; }));
  manage.CloseMsgServer();
  EXPECT_THAT(inbox.Lines(), ElementsAre("1 3 车 1 超速 100%\n"_ansi, "1 5 D2 "));

  // Nor across a new connect, to a server that was restarted and has more messages by then than it had before.
  simulator.Restart();
  for (const char* text : {"a", "b", "c"}) simulator.SendMessage(5, "D3", text);
  for (const std::size_t count : {6U, 7U}) {
    ASSERT_TRUE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", simulator.Port()));
    simulator.SendMessage(5, "D3", std::to_string(count));
    EXPECT_TRUE(Eventually([&] { return inbox.Lines().size() >= count; }));
  }
  EXPECT_THAT(inbox.Lines(),
              ElementsAre(testing::_, testing::_, "1 5 D3 a", "1 5 D3 b", "1 5 D3 c", "1 5 D3 6", "1 5 D3 7"));
}

TEST(BuiltInMessages, AClientHearsOnlyWhatIsRaisedAfterItConnects) {
  TheHubIntervals().reconnect = 5ms;
  test::Simulator servers[2];
  Inbox inbox;
  CNetManage manage;
  manage.RegisterMsgCallBack(reinterpret_cast<std::uintptr_t>(&inbox), Inbox::Receive);
  std::size_t heard = 0;
  for (test::Simulator& server : servers) {
    server.SendMessage(3, "D1", "old");
    ASSERT_TRUE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", server.Port()));
    ASSERT_TRUE(Eventually([&] { return !server.Requests("/messages").empty(); }));
    server.SendMessage(3, "D1", "new");
    // The next connect ends this stream, and with it what is still on its way.
    ASSERT_TRUE(Eventually([&] { return inbox.Lines().size() > heard; }));
    heard = inbox.Lines().size();
  }
  manage.CloseMsgServer();
  EXPECT_THAT(inbox.Lines(), ElementsAre("1 3 D1 new", "1 3 D1 new"));
  for (test::Simulator& server : servers) EXPECT_THAT(server.Requests("/messages"), ElementsAre("GET /messages"));
}

TEST(BuiltInMessages, ANewConnectResumesAfterTheLastMessageThatWasHeard) {
  TheHubIntervals().reconnect = 5ms;
  test::Simulator simulator;
  Inbox inbox;
  CNetManage manage;
  manage.RegisterMsgCallBack(reinterpret_cast<std::uintptr_t>(&inbox), Inbox::Receive);
  EXPECT_EQ(manage.GetProviderSupport(kSupportHeardMessages, 0), 1U);
  EXPECT_EQ(manage.SendProviderMessage(kMessageResumeAfterHeard, 0, 0, 0), 1);
  const auto connect = [&] { ASSERT_TRUE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", simulator.Port())); };
  const auto hear = [&](std::size_t index) {
    EXPECT_EQ(manage.SendProviderMessage(kMessageHeard, 0, 0, static_cast<std::intptr_t>(inbox.Number(index))), 1);
  };
  connect();
  ASSERT_TRUE(Eventually([&] { return !simulator.Requests("/messages").empty(); }));
  simulator.SendMessage(5, "D1", "a");
  ASSERT_TRUE(Eventually([&] { return inbox.Lines().size() == 1; }));
  // Nothing has been heard: the stream begins again where the first one did.
  connect();
  ASSERT_TRUE(Eventually([&] { return inbox.Lines().size() == 2; }));
  hear(1);
  simulator.SendMessage(5, "D1", "b");
  ASSERT_TRUE(Eventually([&] { return inbox.Lines().size() == 3; }));
  connect();
  ASSERT_TRUE(Eventually([&] { return inbox.Lines().size() == 4; }));
  hear(3);
  connect();
  simulator.SendMessage(5, "D1", "c");
  ASSERT_TRUE(Eventually([&] { return inbox.Lines().size() == 5; }));
  manage.CloseMsgServer();
  EXPECT_THAT(inbox.Lines(), ElementsAre("1 5 D1 a", "1 5 D1 a", "1 5 D1 b", "1 5 D1 b", "1 5 D1 c"));
  EXPECT_EQ(inbox.Number(4), inbox.Number(3) + 1);
  EXPECT_EQ(inbox.Number(3), inbox.Number(1) + 1);
}

TEST(BuiltInMessages, TellWhetherAConnectWentOnWithTheServerBeforeIt) {
  CNetManage manage;
  const struct {
    const char* address;
    int port;
    int isSame;
  } connects[] = {
      {"127.0.0.1", test::kClosedPort, 0},
      {"127.0.0.1", test::kClosedPort, 1},
      {"127.0.0.1", 0, 1},
      {"", 0, 1},  // Refused, so the server stays what it was.
      {"127.0.0.1", test::kClosedPort, 1},
      {"::1", test::kClosedPort, 0},
      {"[::1]", test::kClosedPort, 1},
      {"::1", test::kClosedPort, 1},
      {"localhost", test::kClosedPort, 0},
  };
  for (const auto& [address, port, isSame] : connects) {
    manage.ConnectMsgServer(kMessageServerType, address, port);
    int unused = 0;
    EXPECT_EQ(manage.GetProviderMessage(kMessageSameServer, unused, unused, unused), isSame) << address << ":" << port;
  }
}

TEST(BuiltInMessages, BadLinesAreSkippedWithATraceAndLongTextsKeptWhole) {
  std::vector<CString> texts;
  std::vector<std::uint64_t> numbers;
  MessageReader reader([&](Tamso_MsgInfoWhole& message, const CString&) {
    EXPECT_EQ(message.info.reserved, Tamso_MsgInfoWhole::kMark);
    EXPECT_TRUE(std::string_view(message.text, message.size).starts_with(message.info.text));
    texts.emplace_back(message.text, static_cast<int>(message.size));
    numbers.push_back(message.number);
  });
  const test::TraceCapture trace;
  const std::string huge((1 << 20) - 7, 'h');
  const std::string stream = "\nnoise\n1 x D1 a\n2 3 D1 " + std::string(20'000, 'b') + "\n3 3 D1 " +
                             std::string(510, 'c') + "%E8%BD%A6\n4 3 D1 d\n5 3 D1 " + huge + "\n6 3 D1 " + huge +
                             "h\n7 3 D1 unfinished";
  for (std::size_t i = 0; i < stream.size(); i += 4099) reader.Read(std::string_view(stream).substr(i, 4099));
  EXPECT_EQ(reader.LastNumber(), 5);
  reader.Restart();
  reader.Read("8 3 D1 e\n");
  EXPECT_THAT(texts, ElementsAre(CString(std::string(20'000, 'b')), CString(std::string(510, 'c')) + "车"_ansi, "d",
                                 CString(huge), "e"));
  EXPECT_THAT(numbers, ElementsAre(2, 3, 4, 5, 8));
  EXPECT_EQ(Occurrences(trace.Text(), "is no message and is skipped"), 2);
  EXPECT_EQ(Occurrences(trace.Text(), "a line of more than 1048576 bytes from the message server is skipped"), 1);
}

}  // namespace
}  // namespace dqv
