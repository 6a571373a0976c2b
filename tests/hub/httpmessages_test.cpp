#include "dqv/hub/dvrhub.h"
#include "dqv/hub/internal/hubintervals.h"
#include "dqv/hub/internal/messagereader.h"
#include "support/eventually.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

using test::Eventually;

class Inbox {
 public:
  static void Receive(std::uintptr_t user, Tamso_MsgInfo* message, char* id) {
    auto& inbox = *reinterpret_cast<Inbox*>(user);
    const std::lock_guard lock(inbox.mutex_);
    inbox.lines_.push_back(Formatted("%d %d %s %s", message->source, message->kind, id, +message->text));
  }

  std::vector<CString> Lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<CString> lines_;
};

TEST(BuiltInMessages, TheStreamReconnectsAndNeitherLosesNorRepeatsAMessage) {
  TheHubIntervals().reconnect = 5ms;
  test::Simulator simulator;
  Inbox inbox;
  CNetManage manage;
  manage.RegisterMsgCallBack(reinterpret_cast<std::uintptr_t>(&inbox), Inbox::Receive);
  ASSERT_TRUE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", simulator.Port()));
  EXPECT_FALSE(manage.ConnectMsgServer(kMessageServerType, "127.0.0.1", 0));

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

TEST(BuiltInMessages, BadLinesAreSkippedAndLongTextsCutOnACharacter) {
  std::vector<CString> texts;
  MessageReader reader([&](Tamso_MsgInfo& message, const CString&) { texts.emplace_back(message.text); });
  const std::string stream = "\nnoise\n1 x D1 a\n2 3 D1 " + std::string(20'000, 'b') + "\n3 3 D1 " +
                             std::string(510, 'c') + "%E8%BD%A6\n4 3 D1 d\n5 3 D1 unfinished";
  for (std::size_t i = 0; i < stream.size(); i += 7) reader.Read(std::string_view(stream).substr(i, 7));
  EXPECT_EQ(reader.LastNumber(), 4);
  reader.Restart();
  reader.Read("5 3 D1 e\n");
  EXPECT_THAT(texts, ElementsAre(CString(std::string(510, 'c')), "d", "e"));
}

}  // namespace
}  // namespace dqv
