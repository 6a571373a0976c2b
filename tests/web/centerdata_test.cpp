/*
 * Tests the import of groups, cars and recorders from two kinds of platform, "Web2" with
 * semicolon-separated tables inside XML and "Web4" with JSON. A test picks a kind with Use, loads
 * from the simulator or from a peer with scripted bytes, and compares the store through Records.
 * Web2 makes three requests, for groups, cars and devices in that order; Web4 makes four, the
 * service page, the login, the group and the vehicle. The store outlives a change of source, so
 * later loads add to earlier records, and several tests count on that.
 */
#include "dqv/web/centerdata.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "dqv/store/qvdatainfo.h"
#include "support/peakmemory.h"
#include "support/scriptedpeer.h"
#include "support/simulator.h"
#include "testing.h"

namespace dqv {
namespace {

using test::ScriptedPeer;
using Lines = std::vector<std::string>;

// In GBK the second bytes of 昞, 獅 and 獇 are a backslash and the two braces.
constexpr const char* kOddPassword = "a&b=\"c\\ +%41#昞";

// The store is declared before the source that points to it, so it is destroyed after it.
class PlatformImport : public testing::Test {
 protected:
  void Use(const char* kind) {
    source.reset(CCenterDataFactory::Create(kind));
    source->SetData(&store);
  }

  // The number of replies is also the number of requests expected, so an empty list asserts that
  // nothing is sent. The peer is gone on return, and a further load needs a new one.
  int LoadFromPeer(const Lines& replies) {
    const ScriptedPeer peer(replies);
    const int result = source->LoadData(peer.Host(), "admin", "secret");
    EXPECT_EQ(peer.Requests().size(), replies.size());
    return result;
  }
  static std::string Ok(const std::string& body) { return ScriptedPeer::Reply(200, body); }
  static std::string InXml(const std::string& text) {
    return "<?xml version=\"1.0\"?>\r\n<string>" + text + "</string>";
  }

  /// Every record as "id name <parent".
  Lines Records() const {
    // Groups come first, then cars, then devices, whatever the order of loading. A record without
    // a parent ends in a bare "<".
    Lines lines;
    const auto add = [&](const SBaseDataInfo& record, const CString& more = "") {
      const CString parent = record.parent != nullptr ? record.parent->sId : "";
      lines.push_back(AnsiToUtf8(Formatted("%s %s <%s%s", record.sId, record.name, parent, more)).str());
    };
    for (const SDataGroupInfo& group : store.m_dataGroup) add(group);
    for (const SDataCarInfo& car : store.m_dataCar) add(car);
    for (const SDataDeviceInfo& r : store.m_dataDevice) {
      add(r, Formatted(" type %d via %s:%d with %d", r.nDevType, r.sServerIp, r.nServerPort, r.nChannelCount));
    }
    return lines;
  }

  CQvDataInfo store;
  std::unique_ptr<CCenterData> source;
};

// Kinds are case-sensitive. A source without SetData must fail before it sends anything, which the
// empty reply list checks.
TEST_F(PlatformImport, NeedsAKnownKindAndAStore) {
  EXPECT_EQ(CCenterDataFactory::Create("web2"), nullptr);
  for (const char* kind : {"Web2", "Web4"}) {
    source.reset(CCenterDataFactory::Create(kind));
    EXPECT_FALSE(LoadFromPeer({}));
  }
}

TEST_F(PlatformImport, TheOlderPlatformAddsItsTablesOnce) {
  test::Simulator simulator;
  // Group 2 names its parent 1 before that row comes, and group 3 names itself, which must leave
  // it without a parent. Car B2 names a group 9 that does not exist. D2 has empty fields and gets
  // the defaults 121, 17891 and 4, while the "x" of D3 is no number and gives type 0. The second
  // row for D1 must not move it to B2.
  simulator.Control("platform", {{"password", kOddPassword},
                                 {"GetGroupInfo", "GroupName,GroupID,GroupFatherName;<A&B>,2,1;;昞獅,1,;Loop,3,3;"},
                                 {"GetCarInfo", "CarLicense,ConductorName,GroupID;粤B1,李,2;B2,,9"},
                                 {"GetTerminalInfo",
                                  "TerminalID,CarLicense,LinkType,TransmitIP,TransmitPort,ChannelCount;"
                                  "D1,粤B1,124,10.0.0.1,5556,8;D2,B2,,,,;D3,B9,x;D1,B2"}});
  Use("Web2");
  const test::TraceCapture trace;
  EXPECT_FALSE(source->LoadData(simulator.Host(), "admin", "wrong"));
  // The second round gets the same tables and must leave the same eight records, without
  // duplicates.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(source->LoadData(simulator.Host(), "admin", Utf8ToAnsi(Utf8View(kOddPassword))));
    EXPECT_THAT(Records(), ElementsAre("1 昞獅 <", "2 <A&B> <1", "3 Loop <", "粤B1 李 <2", "B2 B2 <",
                                       "D1 粤B1 <粤B1 type 124 via 10.0.0.1:5556 with 8",
                                       "D2 B2 <B2 type 121 via :17891 with 4", "D3 B9 < type 0 via :17891 with 4"));
  }
  // The link also runs back, from the car to its recorder.
  EXPECT_EQ(store.m_dataCar.Find("B2")->mainDvr, store.m_dataDevice.Find("D2"));
  EXPECT_THAT(trace.Text(), Not(HasSubstr("wrong")));
}

TEST_F(PlatformImport, ATableMayBeEmptyOrLong) {
  std::string cars = "CarLicense;";
  for (int number = 0; number < 10'000; ++number) cars += "long-plate-" + std::to_string(number) + ';';
  Use("Web2");
  // The group table starts with a byte order mark and has no text at all, not even a header row,
  // and still counts as a success.
  EXPECT_TRUE(LoadFromPeer({Ok("\xEF\xBB\xBF<?xml version=\"1.0\"?><string/>"), Ok(InXml(cars)), Ok(InXml(""))}));
  EXPECT_EQ(store.m_dataCar.GetCount(), 10'000);
}

TEST_F(PlatformImport, ABadTableFailsOnlyItsOwnStep) {
  const std::string cars = InXml("CarLicense;B1;");
  Use("Web2");
  // The cars fail in turn by status, by an empty body, by a foreign document, by a header without
  // the expected column, by a missing closing tag, which is 9 characters long, by a reply that
  // lacks its last byte, and by a byte that is not UTF-8.
  for (const std::string& bad :
       {ScriptedPeer::Reply(500, cars), Ok(""), Ok("<html><body/></html>"), Ok(InXml("Error; try again")),
        Ok(cars.substr(0, cars.size() - 9)), Ok(cars).substr(0, Ok(cars).size() - 1), Ok(InXml("CarLicense;\xC0"))}) {
    EXPECT_FALSE(LoadFromPeer({Ok(InXml("GroupID;&#x5317;")), bad, Ok(InXml("TerminalID,CarLicense;D1,B1"))})) << bad;
    // Groups and devices are loaded all the same. D1 has no parent because car B1 never arrived,
    // yet it is named after the plate. The store is kept from case to case, so the same rows
    // arriving again must add nothing.
    EXPECT_THAT(Records(), ElementsAre("北 北 <", "D1 B1 < type 121 via :17891 with 4")) << bad;
  }
}

TEST_F(PlatformImport, APortOutsideItsRangeRefusesTheRecorder) {
  Use("Web2");
  // 4294967297 is 2^32 + 1 and would pass as port 1 if it were cut to 32 bits. Rows out of range
  // are left out while the load succeeds, and 0 is kept rather than replaced by the default.
  EXPECT_TRUE(LoadFromPeer(
      {Ok(InXml("")), Ok(InXml("")), Ok(InXml("TerminalID,TransmitPort;D1,65536;D2,-1;D3,4294967297;D4,65535;D5,0"))}));
  EXPECT_THAT(Records(), ElementsAre("D4 D4 < type 121 via :65535 with 4", "D5 D5 < type 121 via :0 with 4"));

  Use("Web4");
  const std::string login = Ok(R"({"Code":"200","Result":{"Token":"T"}})");
  for (const char* port : {"65536", "-1", "\"70000\"", "1e10"}) {
    const std::string vehicle =
        Formatted(R"({"Result":{"CarLicence":"B1","DeviceID":"D9","TransmitPort":%s}})", port).Bytes();
    // Here a bad port fails the step, whether it is written as a number, as a string or with an
    // exponent.
    EXPECT_FALSE(LoadFromPeer({Ok(""), login, Ok(R"({"Result":{"GroupID":"G"}})"), Ok(vehicle)})) << port;
  }
  // These are D4, D5 and group G: the refused reply added neither its device nor its car B1.
  EXPECT_EQ(Records().size(), 3U);
}

TEST_F(PlatformImport, CostsASmallMultipleOfTheLongestReply) {
  if (!test::kIsPeakMeaningful) GTEST_SKIP() << "A sanitizer keeps freed memory.";
  constexpr std::size_t kMiB = 1 << 20;
  // Repeats the row until the table has at least the given size, before the XML and the head are
  // put around it.
  const auto table = [](std::string header, const std::string& row, std::size_t size) {
    while (header.size() < size) header += row;
    return Ok(InXml(header));
  };
  // Tiny values cost a tree many times their text.
  std::string json = R"({"Code":"200","Result":{"Token":"T","GroupID":"G")";
  // All members sit in one object, each with an array of its own, so that a parser that builds a
  // tree has to make millions of nodes.
  for (int member = 0; json.size() < 16 * kMiB; ++member) json += ",\"m" + std::to_string(member) + "\":[0]";
  json += "}}";
  struct Case {
    const char* kind;
    Lines replies;
  };
  for (const Case& c : {
           Case{"Web2", {table("GroupID;", ";", 16 * kMiB), Ok(InXml("")), Ok(InXml(""))}},
           Case{"Web2",
                {table("GroupID,GroupName,GroupFatherName;", "1,North,;", 24 * kMiB),
                 table("CarLicense,ConductorName,GroupID;", "粤B1,李,1;", 24 * kMiB),
                 table("TerminalID,CarLicense,LinkType,TransmitIP,TransmitPort,ChannelCount;",
                       "D1,粤B1,121,10.0.0.1,17891,4;", 24 * kMiB)}},
           Case{"Web4", {Ok(""), Ok(json), Ok(json), Ok(json)}},
       }) {
    Use(c.kind);
    const ScriptedPeer peer(c.replies);
    // Begins after the replies are built and the peer has them, so that their memory is not
    // counted as growth.
    const test::PeakGrowth peak;
    source->LoadData(peer.Host(), "admin", "secret");
    const std::size_t growth = peak.Bytes();
    std::size_t longest = 0;
    for (const std::string& reply : c.replies) longest = std::max(longest, reply.size());
    // For a longest reply of 24 MiB the bound is about 96 MiB, although the three tables together
    // hold 72.
    EXPECT_LE(growth, 4 * longest) << c.kind << ' ' << (growth >> 20) << " MiB";
  }
}

TEST_F(PlatformImport, MissingMemoryFailsAStepWithATraceLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer reserves more address space than the limit.";
#endif
  constexpr std::size_t kReplySize = 100 << 20;
  const std::string cars = InXml("CarLicense;" + std::string(kReplySize, ';'));
  const ScriptedPeer peer({Ok(InXml("GroupID;G")), Ok(cars), Ok(InXml("TerminalID;D1"))});
  Use("Web2");
  // Runs in the child process of EXPECT_EXIT, so the lowered limit and the exit do not touch the
  // other tests.
  const auto load = [&] {
    malloc_trim(0);  // What earlier tests left free must not count as room.
    // The first number in statm is the size of the address space in pages, the same quantity that
    // RLIMIT_AS limits.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    // Room for the reply and its copy, but not for a third form of it.
    const rlim_t room = pages * sysconf(_SC_PAGESIZE) + 2 * kReplySize + (48 << 20);
    const rlimit limit{.rlim_cur = room, .rlim_max = room};
    setrlimit(RLIMIT_AS, &limit);
    const test::TraceCapture trace;
    const bool isLoaded = source->LoadData(peer.Host(), "admin", "secret");
    const bool isTraced =
        trace.Text().find("Qv_CenterData: the step GetCarInfo failed, short of memory") != std::string::npos;
    // Code 1 means that the load succeeded in spite of the limit, 2 that the trace line is
    // missing, 3 that the steps before and after the failed one did not add G and D1. _Exit skips
    // destructors and exit handlers, which might need memory.
    std::_Exit(isLoaded ? 1 : !isTraced ? 2 : store.m_dataGroup.Find("G") && store.m_dataDevice.Find("D1") ? 0 : 3);
  };
  EXPECT_EXIT(load(), testing::ExitedWithCode(0), "");
}

TEST_F(PlatformImport, TheNewerPlatformKeepsItsTokenAndAddsARecordForEachReply) {
  test::Simulator simulator;
  simulator.Control("platform",
                    {{"password", kOddPassword},
                     {"token", "t\"&昞"},
                     {"GroupInfo", R"({"GroupID":1,"GroupName":"<獅\u7347&昞"})"},
                     {"VehicleDevice", R"({"CarLicence":"粤B昞","GroupID":"1","DeviceID":"D1","TransmitIP":"10.0.0.1",
                                           "TransmitPort":5556})"}});
  Use("Web4");
  // The refused login does not stop the later steps: they are sent with an empty token, add
  // nothing, and make up the four requests below.
  EXPECT_FALSE(source->LoadData(simulator.Host(), "admin", "wrong"));
  EXPECT_THAT(Records(), IsEmpty());
  const std::string service = "GET /API/WebService/Service.asmx";
  EXPECT_THAT(simulator.Requests(),
              ElementsAre(service, service + "/Login?Param=%7B%22UserName%22:%22admin%22,%22Password%22:%22wrong%22%7D",
                          service + "/Get?Method=GroupInfo&Param=%7B%22Token%22:%22%22%7D",
                          service + "/Get?Method=VehicleDevice&Param=%7B%22Token%22:%22%22%7D"));

  EXPECT_TRUE(source->LoadData(simulator.Host(), "admin", Utf8ToAnsi(Utf8View(kOddPassword))));
  simulator.Control("platform", {{"GroupInfo", R"({"GroupID":"2","GroupName":[],"GroupFatherID":"1"})"}});
  // The login fails again, but group 2 still arrives, because the token of the load before is used
  // on. Its name is an array, so the id stands in for it, and its parent "1" matches the group
  // whose id came as a number.
  EXPECT_FALSE(source->LoadData(simulator.Host(), "admin", "wrong"));
  EXPECT_THAT(Records(), ElementsAre("1 <獅獇&昞 <", "2 2 <1", "粤B昞 粤B昞 <1",
                                     "D1 粤B昞 <粤B昞 type 121 via 10.0.0.1:5556 with 4"));
}

TEST_F(PlatformImport, ABadReplyOfTheNewerPlatformFailsItsStepAndAddsNothing) {
  const std::string result = R"({"Token":"T","GroupID":"G<","CarLicence":"B1","DeviceID":"D1","TransmitPort":{}})";
  const std::string good = R"({"Code":200,"Result":)" + result + '}';
  Use("Web4");
  const Lines records = {"G< G< <", "B1 B1 <G<", "D1 B1 <B1 type 121 via :17891 with 4"};
  // The status of the first reply does not matter. An object as port counts as none and gives
  // 17891.
  EXPECT_TRUE(LoadFromPeer({ScriptedPeer::Reply(404, ""), Ok(good), Ok(good), Ok(good)}));

  // Carries ids other than those in the good reply, so that a damaged copy taken by mistake shows
  // up as an extra record.
  const std::string other = R"({"Code":"200","Result":{"Token":"T","GroupID":"2","CarLicence":"B2","DeviceID":"D2"}})";
  for (const std::string& bad :
       {""s, "}{"s, "<html><style>p {}</style></html>"s, other.substr(0, other.size() - 1), "<string>" + other,
        other + "\xFF", R"({"Code":"200"})"s, R"({"Code":"200","Result":[1]})"s,
        R"({"Code":"200","Result":{"Token":{},"GroupID":[],"CarLicence":"B2"}})"s}) {
    // Step 1 is the login, 2 the group and 3 the vehicle. The other replies are good and repeat
    // records that the store already has.
    for (int step = 1; step <= 3; ++step) {
      Lines replies(4, Ok(good));
      replies[step] = Ok(bad);
      EXPECT_FALSE(LoadFromPeer(replies)) << step << bad;
    }
  }
  EXPECT_EQ(Records(), records);
}

}  // namespace
}  // namespace dqv
