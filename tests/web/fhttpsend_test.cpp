/*
 * Tests CFHttpSend::GetContent, which returns 1 and appends the page to the content, or returns 0
 * with a message and leaves the content as it was, and the HttpClient that other code uses
 * directly. Scripted peers supply exact bytes, so that broken, oversized and redirected replies
 * can be told apart by the message or outcome they lead to. Waiting times come from the intervals
 * shared by the process and are reset after use.
 */
#include "dqv/web/fhttpsend.h"

#include <pthread.h>
#include <sys/resource.h>

#include <csignal>

#include "dqv/platform/net/internal/http.h"
#include "dqv/web/internal/webintervals.h"
#include "support/childprocess.h"
#include "support/scriptedpeer.h"
#include "support/tracecapture.h"
#include "testing.h"

namespace dqv {
namespace {

using test::ScriptedPeer;

/// The message of a request that must fail and leave the content alone.
CString FailureOf(const CString& url, const CString& cookie = "") {
  // Starts with a text of its own, so that a failed request that clears or extends it is noticed.
  CString content = "before";
  CString message;
  EXPECT_EQ(CFHttpSend::GetContent(url, cookie, content, message), 0) << url;
  EXPECT_EQ(content, "before");
  return message;
}

TEST(HttpSend, SendsTheFixedHeadersAndAppendsTheBodyWithoutLineEnds) {
  // Three replies serve two calls, because the second call follows the redirect to /moved. Status
  // 299 counts as success like 200.
  const ScriptedPeer peer({ScriptedPeer::Reply(200, "a\r\nb\nc"), "HTTP/1.1 302 Found\r\nLocation: /moved\r\n\r\n",
                           ScriptedPeer::Reply(299, "d")});
  const CString host = peer.Host();
  const test::TraceCapture trace;
  CString content = ">";
  CString message;
  // The login in the address must reach neither the request nor the trace. "/a/../b" is sent
  // unresolved, "#" becomes %23 instead of cutting the query short, and "%41" stays as it is
  // rather than being escaped twice.
  EXPECT_EQ(CFHttpSend::GetContent("http://u:secret@" + host + "/a/../b?p={\"secret\": \"车#%41\"} &x=1"_ansi, "",
                                   content, message),
            1);
  EXPECT_EQ(CFHttpSend::GetContent("HTTP://" + host + "/", "id=7", content, message), 1);
  EXPECT_EQ(content, ">abcd");
  EXPECT_EQ(message, "提交成功完成！"_ansi);

  const std::string headers = " HTTP/1.1\r\nHost: " + peer.Host() +
                              "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0\r\n"
                              "Connection: Keep-Alive\r\n";
  EXPECT_THAT(peer.Requests(),
              ElementsAre("GET /a/../b?p=%7B%22secret%22:%20%22%E8%BD%A6%23%41%22%7D%20&x=1" + headers + "\r\n",
                          "GET /" + headers + "Cookie: id=7\r\n\r\n", testing::StartsWith("GET /moved ")));
  EXPECT_THAT(trace.Text(), HasSubstr("\nPost http://" + peer.Host() + "\nResult 提交成功完成！\n"));
  EXPECT_THAT(trace.Text(), Not(HasSubstr("secret")));
}

TEST(HttpSend, RefusesBadAddressesAndLineEndsWithoutARequest) {
  // Has no replies, but would still record any request that got through.
  const ScriptedPeer peer;
  const CString origin = "http://" + peer.Host();
  const CString invalid = "不是有效有网络地址！"_ansi;
  EXPECT_EQ(FailureOf(origin), invalid);
  EXPECT_EQ(FailureOf(peer.Host() + "/a"), invalid);
  for (const char* bad : {"file://", "ftp://127.0.0.1", "http://", "http://a b", "http://a:99999", "http://a\r\n"}) {
    // The message starts with the address as far as the path, which is why "/etc/passwd" is
    // missing from it.
    EXPECT_EQ(FailureOf(CString(bad) + "/etc/passwd"), bad + invalid);
  }
  // A line end in the path or the cookie would start a header line of its own, so both are
  // refused, with a message that differs from that for a bad address.
  EXPECT_EQ(FailureOf(origin + "/a\r\nX-Injected: 1"), "找不到网络地址"_ansi + origin);
  EXPECT_EQ(FailureOf(origin + "/a", "id=7\nX-Injected: 1"), "找不到网络地址"_ansi + origin);
  EXPECT_THAT(peer.Requests(), IsEmpty());
}

TEST(HttpSend, TellsServerErrorsFromBrokenExchanges) {
  // After the error page come a body of 4 bytes where 9 are announced, a chunked body without its
  // closing chunk, and a redirect away from HTTP. The last three are failures of the exchange and
  // not of the server.
  const ScriptedPeer peer({ScriptedPeer::Reply(404, "page"), "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf",
                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nhalf\r\n",
                           "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n"});
  const CString origin = "http://" + peer.Host();
  const CString failed = "向服务器Get失败！错误号："_ansi;
  EXPECT_EQ(FailureOf(origin + "/"), "网站服务器错误"_ansi + origin);
  for (int reply = 1; reply < 4; ++reply) EXPECT_EQ(FailureOf(origin + "/").Find(failed), 0) << reply;
  EXPECT_EQ(FailureOf(Formatted("http://127.0.0.1:%d/", test::kClosedPort)), Formatted("%s%d", failed, ECONNREFUSED));

  // The peer has used up its four replies and now stays silent, so this request can end only by
  // the time limit.
  TheWebIntervals().page.silence = 50ms;
  EXPECT_EQ(FailureOf(origin + "/"), Formatted("%s%d", failed, ETIMEDOUT));
  TheWebIntervals() = {};
}

TEST(HttpSend, RefusesAReplyLongerThanAnyFleetWithATraceLine) {
  // Announces one byte more than the limit, but the peer hangs up after three. The refusal
  // therefore has to come from the head alone; otherwise this would be reported as a broken
  // exchange.
  const std::string head = Formatted("HTTP/1.1 200 OK\r\nContent-Length: %llu\r\n\r\n",
                                     static_cast<unsigned long long>(CFHttpSend::kLongestReply + 1))
                               .Bytes();
  const ScriptedPeer peer({head + "abc"});
  const test::TraceCapture trace;
  const CString origin = "http://" + peer.Host();
  EXPECT_EQ(FailureOf(origin + "/"), "网站服务器的回复超过 128 MiB，已放弃"_ansi + origin);
  EXPECT_THAT(trace.Text(), HasSubstr("\nQv_HttpSend: the reply of " + origin.Bytes() + " is longer than 128 MiB"));
}

TEST(HttpSend, ABodyOverItsLimitOrACallbackThatThrowsFailsTheRequestAlone) {
  // Two chunks of 6 bytes, with no total announced, so the limit can be checked only as the body
  // arrives: 11 fails on the second chunk, while 12 is met exactly and passes.
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n6\r\nghijkl\r\n0\r\n\r\n";
  const ScriptedPeer peer({chunked, chunked, chunked});
  HttpRequest request;
  request.origin = Utf8Text("http://" + peer.Host());
  request.target = "/"_utf8;
  request.keepsAlive = false;
  request.bodyLimit = 11;
  EXPECT_EQ(HttpClient().Send(request).outcome, HttpOutcome::TooLarge);
  request.bodyLimit = 12;
  EXPECT_EQ(HttpClient().Send(request).body, "abcdefghijkl");
  // The exception must come back as an outcome and not leave Send.
  request.receive = [](std::string_view, std::int64_t) -> bool { throw std::bad_alloc(); };
  EXPECT_EQ(HttpClient().Send(request).outcome, HttpOutcome::NoResources);
}

TEST(HttpSend, RefusesACertificateThatNobodyVouchesFor) {
  const test::ScratchFolder scratch;
  // Key and certificate go into one file, server.pem, the name that s_server looks for by default
  // in its working directory.
  ASSERT_EQ(test::RunProcess({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=127.0.0.1",
                              "-keyout", "server.pem", "-out", "server.pem"},
                             scratch.Native())
                .status,
            0);
  test::ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:0", "-www", "-no_dhe"}, scratch.Native());
  // Port 0 lets the system choose, and the server prints the address it got after "ACCEPT ", 7
  // characters that are cut off below.
  const std::string line = server.ReadLine();
  ASSERT_THAT(line, testing::StartsWith("ACCEPT "));
  constexpr int kNotVerified = 60;
  EXPECT_EQ(FailureOf("https://" + line.substr(7) + "/"), Formatted("向服务器Get失败！错误号：%d"_ansi, kNotVerified));
}

// Setting a signal to be ignored discards it wherever it is pending, and walks every thread of the process to do so:
// with a fleet's thousands of threads, a change of that kind for each request stalls the whole process.
TEST(HttpClient, NoRequestChangesHowTheProcessTakesASignal) {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t earlier;
  // The signal is blocked first, so that raising it leaves it pending instead of ending the
  // process. If a request then set it to be ignored, even for a moment, the pending signal would
  // be gone at the end.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe, &earlier), 0);
  ASSERT_EQ(pthread_kill(pthread_self(), SIGPIPE), 0);

  const ScriptedPeer peer({ScriptedPeer::Reply(200, "a"), ScriptedPeer::Reply(200, "b")});
  HttpRequest request;
  request.origin = Utf8Text("http://" + peer.Host());
  request.target = Utf8Text("/");
  {
    HttpClient client;
    EXPECT_TRUE(client.Send(request).IsSuccess());
    // The requests take different ways through the client: a kept connection, one that is closed,
    // no descriptors, a refused connection and a cancelled client.
    request.keepsAlive = false;
    EXPECT_TRUE(client.Send(request).IsSuccess());
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Lowers only the soft limit, which can be raised again as long as the hard limit stays.
    // Descriptors already open keep working, but no new one can be had.
    const rlimit none{0, limit.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    const HttpOutcome withoutDescriptors = client.Send(request).outcome;
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(withoutDescriptors, HttpOutcome::NoResources);
    request.origin = Utf8Text("http://127.0.0.1:" + std::to_string(test::kClosedPort));
    EXPECT_EQ(client.Send(request).outcome, HttpOutcome::NoAnswer);
    // Cancelling outlasts the call: a request sent afterwards fails too.
    client.Cancel();
    EXPECT_EQ(client.Send(request).outcome, HttpOutcome::Cancelled);
  }

  sigset_t pending;
  sigpending(&pending);
  const bool isStillPending = sigismember(&pending, SIGPIPE) == 1;
  const timespec none{};
  // Takes the pending signal without waiting. Otherwise restoring the mask on the next line would
  // deliver it and end the process.
  sigtimedwait(&pipe, nullptr, &none);
  pthread_sigmask(SIG_SETMASK, &earlier, nullptr);
  EXPECT_TRUE(isStillPending);
}

}  // namespace
}  // namespace dqv
