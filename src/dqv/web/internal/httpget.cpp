#include "dqv/web/internal/httpget.h"

#include <new>

#include "dqv/core/fsystemapi.h"
#include "dqv/platform/base/trace.h"
#include "dqv/platform/net/internal/http.h"
#include "dqv/platform/net/internal/url.h"
#include "dqv/web/fhttpsend.h"

namespace dqv {
namespace {

constexpr int kLongestReplyMiB = CFHttpSend::kLongestReply >> 20;

HttpRequest RequestFor(const CString& url, const CString& cookie, const HttpTimeouts& timeouts) {
  SplitUrl parts = SplitAtPath(AnsiToUtf8(url));
  HttpRequest request;
  request.origin = std::move(parts.origin);
  request.target = std::move(parts.target);
  request.headers = {"Accept: */*"_utf8, "Accept-Language: zh-cn"_utf8, "User-Agent: Mozilla/4.0"_utf8,
                     "Connection: Keep-Alive"_utf8};
  if (!cookie.IsEmpty()) request.headers.push_back("Cookie: "_utf8 + AnsiToUtf8(cookie));
  request.bodyLimit = CFHttpSend::kLongestReply;
  request.followsRedirects = true;
  request.timeouts = timeouts;
  return request;
}

CString Describe(const HttpReply& reply, const CString& hostPart) {
  if (reply.IsSuccess()) return "提交成功完成！"_ansi;
  if (reply.outcome == HttpOutcome::Complete) return "网站服务器错误"_ansi + hostPart;
  return Formatted("向服务器Get失败！错误号：%d"_ansi, reply.error);
}

}  // namespace

int GetContentThrough(HttpClient& client, const HttpTimeouts& timeouts, const CString& url, const CString& cookie,
                      CString& content, CString& message) try {
  const HttpRequest request = RequestFor(url, cookie, timeouts);
  const CString hostPart = Utf8ToAnsi(request.origin);
  if (!IsHttpOrigin(request.origin)) {
    message = hostPart + "不是有效有网络地址！"_ansi;
    return 0;
  }

  HttpReply reply = client.Send(request);
  if (reply.outcome == HttpOutcome::NoResources) {
    message = "对不起，连接服务器失败！"_ansi;
  } else if (reply.outcome == HttpOutcome::BadRequest) {
    message = "找不到网络地址"_ansi + hostPart;
  } else if (reply.outcome == HttpOutcome::TooLarge) {
    message = Formatted("网站服务器的回复超过 %d MiB，已放弃"_ansi, kLongestReplyMiB) + hostPart;
    CFSystemApi::Trace("\nQv_HttpSend: the reply of %s is longer than %d MiB and is refused ", hostPart,
                       kLongestReplyMiB);
  } else {
    message = Describe(reply, hostPart);
    DebugTrace("\nPost %s\nResult %s\n", hostPart, message);  // The path may hold a password.
  }
  if (!reply.IsSuccess()) return 0;

  std::erase_if(reply.body, [](char byte) { return byte == '\r' || byte == '\n'; });
  if (content.IsEmpty()) {
    content = std::move(reply.body);
  } else {
    content += reply.body;
  }
  return 1;
} catch (const std::bad_alloc&) {
  // Told as the transport tells it when it runs out; `content` keeps what it held.
  try {
    message = "对不起，连接服务器失败！"_ansi;
  } catch (const std::bad_alloc&) {
    message.Empty();
  }
  return 0;
}

}  // namespace dqv
