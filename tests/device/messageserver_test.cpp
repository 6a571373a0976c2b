/*
 * Checks what an observer of CQvNetDevice hears from a message server. Some tests push messages
 * straight into the static callback OnMessageServerData, through Receive or AlarmFeeder; others
 * connect the manager to a simulator, whose alarms arrive over a /messages stream. Either way the
 * events are posted to the client's window, so the test's thread must pump messages before
 * client.events can grow. Tests set the shared intervals and the bound on pending bytes before the
 * connect or feed that depends on them, and often call Heard() once to discard the connect
 * announcement before they wait for alarms.
 */
#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <numeric>
#include <span>
#include <system_error>

#include "dqv/device/internal/deviceintervals.h"
#include "dqv/hub/internal/hubintervals.h"
#include "dqv/platform/base/descriptor.h"
#include "support/eventually.h"
#include "support/recorderclient.h"
#include "support/scratchenvironment.h"
#include "support/simulator.h"
#include "support/tracecapture.h"
#include "testing.h"

namespace dqv {
namespace {

using test::Eventually;

// The manager lives inside the client and is also given the client as its window. Members are
// destroyed in reverse order, so both are gone before the scratch environment is.
class MessageServer : public testing::Test {
 protected:
  MessageServer() { manager.InitWnd(&client); }

  // Calls the callback as a provider would, with the manager's address as the user value. The
  // message starts zeroed, so a shorter text ends in a null byte, but copy() adds none: a text
  // that fills the array arrives without a terminator. Message and id are local to the call, which
  // lets several threads use this at once.
  void Receive(DWORD kind, std::string_view text, std::string id = "D17", DWORD source = 1) {
    Tamso_MsgInfo message{0, source, kind};
    text.copy(message.text, sizeof message.text);
    CQvNetDevice::OnMessageServerData(reinterpret_cast<std::uintptr_t>(&manager), &message, id.data());
  }

  /// All that the observer has heard since the last call.
  CString Heard() {
    // Posted events are delivered here, on the calling thread; the exchange below then empties the
    // list, so the next call reports new events alone.
    PumpMessages();
    CString heard;
    for (const CString& event : std::exchange(client.events, {})) heard += event;
    return heard;
  }

  test::ScratchEnvironment scratch;
  test::RecorderClient client;
  CQvNetDevice& manager = client.manager;
};

TEST_F(MessageServer, ConnectingAgainIsAnnouncedAndRemovesTheRecorders) {
  TheDeviceIntervals().serverChange = 1ms;
  test::Simulator simulator;
  // The connect is announced whether or not anything answers on that port.
  manager.ServerConnect("127.0.0.1", 1);
  EXPECT_EQ(Heard(), "connect 127.0.0.1:1");
  SDataDeviceInfo record;
  manager.AddDvr(&record);

  const CString server = simulator.Host();
  // Requests accumulate over the simulator's life, so the counts passed here are totals: 1 after
  // the first connect, 2 after the restart.
  const auto awaitStreams = [&](std::size_t count) {
    EXPECT_TRUE(Eventually([&] { return simulator.Requests("/messages").size() == count; }));
  };
  manager.ServerConnect("127.0.0.1", simulator.Port());
  // The close carries the address of the new server, not of the one that is left. The recorder
  // added before it is gone afterwards.
  EXPECT_EQ(Heard(), "close " + server + "connect " + server);
  EXPECT_EQ(manager.GetDvrHanndle(record.sId), nullptr);
  awaitStreams(1);

  manager.ServerClose();
  manager.ServerRestart();
  // Neither the explicit close nor the restart adds a close event; the restart announces the
  // connect alone.
  EXPECT_EQ(Heard(), "connect " + server);
  awaitStreams(2);
  // The second byte of 運 is a backslash in the code page.
  simulator.SendMessage(3, "车1", R"({"text":"運"})");
  EXPECT_TRUE(Eventually([&] { return !client.events.empty(); }));
  // The writer escapes byte by byte, so the second byte of 運 gets a backslash after it. Read as
  // characters, the result is 運, a backslash and the closing quote.
  EXPECT_EQ(Heard(), "{\"DVRID\":\"车1\",\"text\":\"運\\\"}\n"_ansi);
  // Nor do the bytes after it make an escape.
  simulator.SendMessage(3, "车1", R"({"text":"運n運t"})");
  EXPECT_TRUE(Eventually([&] { return !client.events.empty(); }));
  // The n and the t stay plain letters, each behind the backslash that was added for the 運 before
  // it.
  EXPECT_EQ(Heard(), "{\"DVRID\":\"车1\",\"text\":\"運\\n運\\t\"}\n"_ansi);
}

/// Has the simulator raise the alarms {"n":0}, {"n":1} ... every 2 ms while it lives.
class AlarmSender {
 public:
  explicit AlarmSender(test::Simulator& simulator)
      : thread_([&simulator, this](const std::stop_token& stop) {
          // The count goes up after the send, so once the loop has ended it equals the number of
          // alarms sent, and their numbers run from 0 to one less.
          for (; !stop.stop_requested(); ++sent_) {
            simulator.SendMessage(3, "D1", "{\"n\":" + std::to_string(sent_) + "}");
            std::this_thread::sleep_for(2ms);
          }
        }) {}

  int Stop() {
    // The thread must have ended before the count is read, or one more alarm could go out after
    // it.
    thread_.request_stop();
    thread_.join();
    return sent_;
  }

 private:
  // Declared before the thread, which uses it from its first moment and is joined before it is
  // destroyed.
  std::atomic<int> sent_ = 0;
  std::jthread thread_;
};

/// The simulator raises alarms from the first connect on, while the client's thread hears them for a while between
/// the connects and changes that follow. Every alarm must then have been heard once, and in order.
void ExpectEveryAlarmOnceAcross(test::RecorderClient& client, test::Simulator& simulator,
                                std::span<const std::function<void()>> changes) {
  TheDeviceIntervals().serverChange = 50ms;
  TheHubIntervals().reconnect = 5ms;
  std::vector<int> heard;
  client.onEvent = [&] {
    const CString& event = client.events.back();
    // Connect and close events have no "n": and are skipped. In {"DVRID":"D1","n":17} it is found
    // at 14, and the four characters of the key put atoi at 18, on the 17.
    if (event.Find("\"n\":") >= 0) heard.push_back(atoi(event.GetString() + event.Find("\"n\":") + 4));
  };
  // The first change has to be a connect. The sender starts once its stream is open, so that alarm
  // 0 already has a listener.
  changes.front()();
  ASSERT_TRUE(Eventually([&] { return !simulator.Requests("/messages").empty(); }));

  AlarmSender sender(simulator);
  // The condition is never true, so this pumps for the full 150 ms.
  const auto hearForAWhile = [] { PumpMessagesUntil([] { return false; }, 150ms); };
  for (const std::function<void()>& change : changes.subspan(1)) {
    hearForAWhile();
    change();
  }
  const int sent = sender.Stop();
  // Waits for at least as many as were sent, not exactly as many, so a repeated alarm does not
  // turn this into a timeout but shows in the comparison below.
  ASSERT_TRUE(Eventually([&] { return heard.size() >= static_cast<std::size_t>(sent); }))
      << heard.size() << " of " << sent;
  // Gives a late duplicate time to arrive before the lists are compared.
  hearForAWhile();
  std::vector<int> all(sent);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(heard, all);
  // The callback refers to `heard`, which ends with this function, while the client lives on.
  client.onEvent = nullptr;
}

TEST_F(MessageServer, NoAlarmIsLostOrHeardTwiceAcrossClosesAndRestarts) {
  test::Simulator simulator;
  // ExpectEveryAlarmOnceAcross pumps for 150 ms before each entry but the first. The entries that
  // sleep do not pump, and their 100 ms outlast the serverChange of 50 ms, so alarms have to wait
  // for the thread. The restarts after DeleteAll and after the refused connects must find the
  // earlier position in the stream again.
  const std::function<void()> changes[] = {
      [&] { manager.ServerConnect("127.0.0.1", simulator.Port()); },
      [&] { manager.ServerClose(); },
      [&] { manager.ServerRestart(); },
      [&] { manager.ServerRestart(); },
      [&] { manager.DeleteAll(); },
      [&] { manager.ServerRestart(); },
      [&] { manager.Exit(); },
      [&] { manager.ServerConnect("127.0.0.1", simulator.Port()); },
      // The client's thread is busy while the stream goes on.
      [&] { std::this_thread::sleep_for(100ms); },
      [&] { manager.ServerRestart(); },
      // As a settings dialog does whose field was cleared for a moment: that connect is refused.
      [&] { manager.ServerConnect("", 0); },
      [&] { manager.ServerConnect("127.0.0.1", simulator.Port()); },
      [&] { manager.ServerConnect("127.0.0.1", 0); },
      [&] { std::this_thread::sleep_for(100ms); },
      [&] { manager.ServerRestart(); },
      [&] { manager.ServerConnect("127.0.0.1", simulator.Port()); },
  };
  ExpectEveryAlarmOnceAcross(client, simulator, changes);
}

/// Passes each connection made to it on [::1] on to a port of 127.0.0.1, byte for byte.
class Ipv6Relay {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back. The
  // acceptor starts last, when the socket listens and the port is known; a failure before that
  // throws with no thread to join.
  explicit Ipv6Relay(int target) : listener_(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (bind(listener_.Get(), generic, size) != 0 || listen(listener_.Get(), SOMAXCONN) != 0 ||
        getsockname(listener_.Get(), generic, &size) != 0) {
      throw std::system_error(errno, std::generic_category(), "listen");
    }
    port_ = ntohs(address.sin6_port);
    acceptor_ = std::thread([this, target] { Accept(target); });
  }
  // The order matters. Shutting the listener down makes accept4 fail and ends the acceptor, after
  // which nobody else touches the two vectors. Shutting the sockets down wakes pumps that block in
  // read, and clearing the pumps joins them while the descriptors they use are still open.
  ~Ipv6Relay() {
    shutdown(listener_.Get(), SHUT_RDWR);
    acceptor_.join();
    for (const Descriptor& socket : sockets_) shutdown(socket.Get(), SHUT_RDWR);
    pumps_.clear();
  }

  int Port() const { return port_; }

 private:
  void Accept(int target) {
    for (Descriptor client(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC)); client.IsOpen();
         client = Descriptor(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC))) {
      Descriptor server(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(target));
      // When the target refuses, both descriptors are closed, so the client sees its connection
      // end, and the relay goes on accepting.
      if (connect(server.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) continue;
      // The pumps hold bare descriptor numbers. Ownership moves to sockets_ below and stays there
      // until the relay ends, so that no number is closed, and perhaps given out again, under a
      // running pump.
      pumps_.emplace_back([from = client.Get(), to = server.Get()] { Pump(from, to); });
      pumps_.emplace_back([from = server.Get(), to = client.Get()] { Pump(from, to); });
      sockets_.push_back(std::move(client));
      sockets_.push_back(std::move(server));
    }
  }
  static void Pump(int from, int to) {
    char buffer[1 << 16];
    for (ssize_t count = 0; (count = read(from, buffer, sizeof buffer)) > 0;) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end
      // the whole test program.
      if (send(to, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count) break;
    }
    // Passes the end of the stream on in this direction alone; the other pump may still have bytes
    // to carry.
    shutdown(to, SHUT_WR);
  }

  Descriptor listener_;
  int port_ = 0;
  std::vector<Descriptor> sockets_;  ///< Touched by the acceptor alone until it has ended.
  std::vector<std::jthread> pumps_;
  std::thread acceptor_;
};

TEST_F(MessageServer, OneServerUnderTwoSpellingsIsOneServer) {
  test::Simulator simulator;
  const Ipv6Relay relay(simulator.Port());
  const std::function<void()> changes[] = {
      [&] { manager.ServerConnect("::1", relay.Port()); },   [&] { manager.ServerConnect("[::1]", relay.Port()); },
      [&] { std::this_thread::sleep_for(100ms); },           [&] { manager.ServerConnect("::1", relay.Port()); },
      [&] { manager.ServerConnect("[::1]", relay.Port()); },
  };
  ExpectEveryAlarmOnceAcross(client, simulator, changes);
}

TEST_F(MessageServer, AnotherServerIsHeardWhateverItsNumbers) {
  TheDeviceIntervals().serverChange = 1ms;
  // Numbers follow the clock from a server's start, so the later one's are higher.
  test::Simulator older;
  test::Simulator newer;
  // The newer server comes first, so the older one's alarm has a lower number than one already
  // heard. Holding it against the first server's numbers would drop it.
  for (test::Simulator* server : {&newer, &older}) {
    manager.ServerConnect("127.0.0.1", server->Port());
    ASSERT_TRUE(Eventually([&] { return !server->Requests("/messages").empty(); }));
    Heard();
    server->SendMessage(3, "D1", "{}");
    ASSERT_TRUE(Eventually([&] { return !client.events.empty(); }));
    EXPECT_EQ(Heard(), "{\"DVRID\":\"D1\"}\n");
  }
}

TEST_F(MessageServer, WhileTheClientIsBusyTheStreamWaitsAndLosesNothing) {
  // The bound is 1,048,576 bytes, which ten alarms of a little over 100,000 bytes nearly fill. The
  // 60 sent come to about 6 MB, so most of them have to wait outside it.
  TheDeviceIntervals().pendingMessageBytes = 1 << 20;
  test::Simulator simulator;
  manager.ServerConnect("127.0.0.1", simulator.Port());
  ASSERT_TRUE(Eventually([&] { return !simulator.Requests("/messages").empty(); }));
  Heard();
  constexpr int kAlarms = 60;
  const std::string filling(100'000, 'x');
  for (int n = 0; n < kAlarms; ++n)
    simulator.SendMessage(3, "D1", Formatted("{\"n\":%d,\"x\":\"%s\"}", n, filling).Bytes());
  std::this_thread::sleep_for(500ms);
  // A tenth of them fits the bound.
  const int waiting = PumpMessages();
  EXPECT_GE(waiting, 1);
  EXPECT_LE(waiting, 11);
  ASSERT_TRUE(Eventually([&] { return client.events.size() == kAlarms; })) << client.events.size();
  for (int n = 0; n < kAlarms; ++n) {
    EXPECT_EQ(client.events[n], Formatted("{\"DVRID\":\"D1\",\"n\":%d,\"x\":\"%s\"}\n", n, filling));
  }
}

/// Feeds the manager as a provider's thread would, with alarms {"n":0,"x":"xxx..."} of about `size` bytes.
class AlarmFeeder {
 public:
  // Unlike Receive, this sends the long form: kMark in the first field, and the address and size
  // of the full text behind the info. The text inside the info is a cut copy, one byte short of
  // the array so that it stays terminated. Both strings outlive the call.
  AlarmFeeder(CQvNetDevice& manager, int count, std::size_t size)
      : manager_(manager), thread_([&manager, count, size] {
          for (int n = 0; n < count; ++n) {
            const std::string text = "{\"n\":" + std::to_string(n) + ",\"x\":\"" + std::string(size, 'x') + "\"}";
            Tamso_MsgInfoWhole message{{Tamso_MsgInfoWhole::kMark, Tamso_MsgInfo::kFromRecorder, Tamso_MsgInfo::kAlarm},
                                       text.data(),
                                       text.size()};
            text.copy(message.info.text, sizeof message.info.text - 1);
            char id[] = "D1";
            CQvNetDevice::OnMessageServerData(reinterpret_cast<std::uintptr_t>(&manager), &message.info, id);
          }
        }) {}
  /// Lets a feed that waits for room go.
  ~AlarmFeeder() { manager_.Exit(); }

 private:
  CQvNetDevice& manager_;
  std::jthread thread_;
};

// The alarm must contain "n":, as a failed search is not checked for.
int NumberOf(const CString& alarm) { return atoi(alarm.GetString() + alarm.Find("\"n\":") + 4); }

TEST_F(MessageServer, ObserversThatWaitInsideTheirCallForLaterAlarmsGetEveryOneThatFits) {
  // Six held alarms of 120,000 bytes take about 720,000 of 1,048,576, which leaves room for two
  // more. Alarms 0 to 5 wait until nine have been heard; 6, 7 and 8 end at once, so 8 fits as soon
  // as one of the others gives its room back.
  TheDeviceIntervals().pendingMessageBytes = 1 << 20;
  constexpr int kHolding = 6;
  constexpr int kAlarms = 12;
  std::vector<int> heard;
  std::vector<int> ended;
  int stalled = 0;
  client.onEvent = [&] {
    // Read before the inner loop, which appends further events and so changes back().
    const int n = NumberOf(client.events.back());
    heard.push_back(n);
    // A modal loop, as a dialog about the alarm would run, which holds the alarm's room until it ends. Together they
    // hold most of the bound, and wait for an alarm that fits beside them.
    if (n < kHolding && !PumpMessagesUntil([&] { return heard.size() > kHolding + 2; }, 15s)) ++stalled;
    ended.push_back(n);
  };
  const AlarmFeeder feeder(manager, kAlarms, 120'000);
  // Waits for calls that have ended, not begun. The inner calls end first, so the order of `ended`
  // differs from that of `heard` and is not compared.
  ASSERT_TRUE(Eventually([&] { return ended.size() == kAlarms; })) << heard.size() << " heard";
  EXPECT_EQ(stalled, 0);
  std::vector<int> all(kAlarms);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(heard, all);
}

TEST_F(MessageServer, AWindowThatHandsOverNoLParamHearsEveryAlarmAndGivesTheRoomBack) {
  // The 40 alarms come to about a million bytes against a bound of 262,144. If the room of
  // delivered alarms were not given back, the feeder would stall after about ten.
  TheDeviceIntervals().pendingMessageBytes = 256 << 10;
  client.handsOverZero = true;
  constexpr int kAlarms = 40;
  const AlarmFeeder feeder(manager, kAlarms, 25'000);
  ASSERT_TRUE(Eventually([&] { return client.events.size() == kAlarms; })) << client.events.size();
  for (int n = 0; n < kAlarms; ++n) {
    EXPECT_EQ(client.events[n], Formatted("{\"DVRID\":\"D1\",\"n\":%d,\"x\":\"%s\"}\n", n, std::string(25'000, 'x')));
  }
}

TEST_F(MessageServer, AlarmsOfAnyLengthArriveWholeAndOnesThatCannotBeReadAreTraced) {
  test::Simulator simulator;
  manager.ServerConnect("127.0.0.1", simulator.Port());
  Heard();
  ASSERT_TRUE(Eventually([&] { return !simulator.Requests("/messages").empty(); }));
  const test::TraceCapture trace;
  for (const std::size_t size : {509U, 519U, 200'000U}) {
    simulator.SendMessage(3, "D1", R"({"a":")" + std::string(size, 'x') + R"("})");
  }
  // This one has no closing quote or brace, so it cannot be parsed.
  simulator.SendMessage(3, "D1", R"({"a":")" + std::string(600, 'x'));
  ASSERT_TRUE(Eventually([&] { return client.events.size() == 3; }));
  const std::vector<CString> alarms = std::exchange(client.events, {});
  for (int alarm = 0; alarm < 3; ++alarm) {
    // The frame around the x's is 19 characters before and 3 after, line feed included, which
    // makes 22. The x's are counted from the alarm's own length, so the 200,022 below is what
    // proves that the longest one was not cut.
    EXPECT_EQ(alarms[alarm], R"({"DVRID":"D1","a":")" + std::string(alarms[alarm].GetLength() - 22, 'x') + "\"}\n");
  }
  EXPECT_EQ(alarms[2].GetLength(), 200'022);
  EXPECT_TRUE(Eventually([&] { return trace.Text().find("an alarm of D1 is dropped") != std::string::npos; }));
}

TEST_F(MessageServer, MessagesAreDecodedOrDropped) {
  // The nine characters of ",D1,,,,,x" bring the text to exactly 512 bytes; "{\"a\":" with 507
  // brackets comes to 512 as well.
  const std::string filling(512 - 9, 'x');
  const struct {
    DWORD kind;
    std::string text;
    CString heard;
  } cases[] = {
      {1, "Bus,D17,4,104,6000,80,admin",
       "state 1: id=D17 name=Bus channels=4 type=104 ports=6000/80/17891 user=admin auto=1"},
      {1, ",D17", "state 1: id=D17 name= channels=0 type=0 ports=0/0/17891 user= auto=1"},
      {1, "Bus,", ""},
      {1, ",D1,,,,,x" + filling, "state 1: id=D1 name= channels=0 type=0 ports=0/0/17891 user=x" + filling + " auto=1"},
      {3, R"({"type": "move", "DVRID": "forged", "A": [1]})", "{\"A\":[1],\"DVRID\":\"D17\",\"type\":\"move\"}\n"},
      {3, "null", "{\"DVRID\":\"D17\"}\n"},
      {3, "[1]", ""},
      {3, "7", ""},
      {3, "", ""},
      {3, R"({"type": )", ""},
      {3, "{\"a\":" + std::string(507, '['), ""},
      {3, "{}", "{\"DVRID\":\"D17\"}\n"},
      {2, "{}", ""},
      {5, "31.2,121.5", ""},
  };
  // Kind 1 is split at commas into name, id, channels, type, two ports and user; missing fields
  // become 0 or empty, but without an id nothing is heard. Kind 3 must be a JSON object or null.
  // Its DVRID is overwritten with the callback's id, so "forged" becomes "D17", and its keys come
  // out sorted.
  for (const auto& [kind, text, heard] : cases) {
    Receive(kind, text);
    EXPECT_EQ(Heard(), heard) << text;
  }

  // An id of 300 characters is cut to 127.
  Receive(3, "{}", std::string(300, 'i'));
  EXPECT_EQ(Heard(), CString("{\"DVRID\":\"" + std::string(127, 'i') + "\"}\n"));
  // A source other than 1, a null message and a message after the program's exit are all ignored.
  // The exit has to come last, as it silences whatever follows.
  Receive(3, "{}", "D17", 2);
  CQvNetDevice::OnMessageServerData(reinterpret_cast<std::uintptr_t>(&manager), nullptr, nullptr);
  CDataEnvironment::GetData()->SetProgramExit();
  Receive(1, "Bus,D17");
  EXPECT_EQ(Heard(), "");
}

TEST_F(MessageServer, SimultaneousMessagesAllArriveInEachSendersOrder) {
  constexpr int kSenders = 8;
  constexpr int kEach = 200;
  std::vector<std::jthread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    senders.emplace_back([this, sender] {
      for (int n = 0; n < kEach; ++n) Receive(3, Formatted("{\"n\":%d}", n), std::to_string(sender));
    });
  }
  ASSERT_TRUE(Eventually([&] { return client.events.size() == kSenders * kEach; }));
  int next[kSenders] = {};
  for (const CString& event : client.events) {
    // In {"DVRID":"3",... the id begins at index 10. One character is read, so there can be at
    // most ten senders.
    const int sender = event.GetAt(10) - '0';
    ASSERT_EQ(event, Formatted("{\"DVRID\":\"%d\",\"n\":%d}\n", sender, next[sender]++));
  }
}

TEST_F(MessageServer, ClientsCanPostEventsOfTheirOwn) {
  DWORD data = 7;
  for (SQvNetDeviceEvent event : {SQvNetDeviceEvent{4, 0, "as it stands, "}, SQvNetDeviceEvent{7, 0, "unknown"},
                                  SQvNetDeviceEvent{5, reinterpret_cast<std::intptr_t>(&data)}}) {
    // The event ends with its turn of the loop, before Heard() pumps, so the call has to take what
    // it needs from it. `data` is reached through a pointer and must live until then.
    manager.PostMainCommandCallBack(reinterpret_cast<DWORD*>(&event));
  }
  // Type 4 is passed on as text, type 5 is read through its pointer, and type 7 leaves no trace.
  EXPECT_EQ(Heard(), "as it stands, old alarm 7");
}

// The address sanitizer's leak check is the other half of this test.
TEST_F(MessageServer, MessagesThatReachNobodyAreFreed) {
  auto window = std::make_unique<CWnd>();
  window->Create();
  manager.InitWnd(window.get());
  Receive(3, "{}");
  // Destroys the window with a message still pending, and the next Receive posts to a window that
  // is gone. Further on come a null window, a message pending at Exit and one sent after it.
  window.reset();
  Receive(3, "{}");
  manager.InitWnd(nullptr);
  Receive(3, "{}");

  manager.InitWnd(&client);
  Receive(3, "{}");
  manager.Exit();
  Receive(3, "{}");
  EXPECT_EQ(Heard(), "");
}

}  // namespace
}  // namespace dqv
