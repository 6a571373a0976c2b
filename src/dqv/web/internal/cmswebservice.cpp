#include "dqv/web/internal/cmswebservice.h"

#include <charconv>
#include <pugixml.hpp>
#include <sstream>

#include "dqv/core/dataenvironment.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/net/internal/url.h"
#include "dqv/web/internal/webintervals.h"

namespace dqv::CmsWebService {
namespace {

std::string Envelope(const Utf8Text& serviceNamespace, const TerminalLogin& login) {
  pugi::xml_document document;
  pugi::xml_node envelope = document.append_child("soap:Envelope");
  envelope.append_attribute("xmlns:soap") = "http://schemas.xmlsoap.org/soap/envelope/";
  pugi::xml_node call = envelope.append_child("soap:Body").append_child("CheckTerminalPw");
  call.append_attribute("xmlns") = serviceNamespace.c_str();
  call.append_child("serial").text() = AnsiToUtf8(login.serial).c_str();
  call.append_child("username").text() = AnsiToUtf8(login.user).c_str();
  call.append_child("userpassword").text() = AnsiToUtf8(login.password).c_str();

  std::ostringstream text;
  document.save(text, "", pugi::format_raw);
  return text.str();
}

/// Nothing came back from the service itself: it could not be reached, or a proxy in front of it says that it is down.
bool IsOutage(const HttpReply& reply) {
  constexpr int kBadGateway = 502;
  constexpr int kGatewayTimeout = 504;
  if (reply.outcome == HttpOutcome::NoAnswer || reply.outcome == HttpOutcome::NoResources) return true;
  return reply.outcome == HttpOutcome::Complete && reply.status >= kBadGateway && reply.status <= kGatewayTimeout;
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view localName) {
  return parent.find_child([&](pugi::xml_node child) {
    const std::string_view name = child.name();
    return name.substr(name.find(':') + 1) == localName;
  });
}

}  // namespace

CCmsWebServiceT::CCmsWebServiceT(HttpClient& client)
    : client_(client),
      namespace_(AnsiToUtf8(CDataEnvironment::GetData()->GetIniData("System", "WebServiceNamespace", "cms.example"))) {
  request_.headers = {"Content-Type: text/xml; charset=utf-8"_utf8,
                      "SOAPAction: \""_utf8 + namespace_ + "/CheckTerminalPw\""_utf8};
  request_.keepsAlive = false;  // Else every recorder of a fleet would hold a connection that it seldom uses.
  request_.bodyLimit = 1 << 20;
  request_.timeouts = TheWebIntervals().passwordCheck;
}

bool CCmsWebServiceT::SetUrl(const CString& url) {
  SplitUrl parts = SplitAtPath(AnsiToUtf8(url));
  request_.origin = std::move(parts.origin);
  request_.target = std::move(parts.target);
  return IsHttpOrigin(request_.origin);
}

bool CCmsWebServiceT::CheckTerminalPw(const TerminalLogin& login, int& result) {
  request_.upload = UploadOf(Envelope(namespace_, login));
  const HttpReply reply = client_.Send(request_);
  if (IsOutage(reply)) result = kUnreachable;
  const std::optional<int> answer = reply.IsSuccess() ? ReadCheckResult(reply.body) : std::nullopt;
  result = answer.value_or(result);
  return answer.has_value();
}

std::optional<int> ReadCheckResult(std::string_view reply) {
  pugi::xml_document document;
  if (!document.load_buffer(reply.data(), reply.size())) return std::nullopt;
  pugi::xml_node node = document;
  for (const char* name : {"Envelope", "Body", "CheckTerminalPwResponse", "CheckTerminalPwResult"}) {
    node = ChildByLocalName(node, name);
  }

  // Strictly, since a text that was taken for 0 would accept the recorder.
  std::string_view text = Trimmed(node.text().get());
  if (text.starts_with('+')) text.remove_prefix(1);
  int number = 0;
  const std::from_chars_result read = std::from_chars(text.begin(), text.end(), number);
  return read.ec == std::errc() && read.ptr == text.end() ? std::optional(number) : std::nullopt;
}

}  // namespace dqv::CmsWebService
