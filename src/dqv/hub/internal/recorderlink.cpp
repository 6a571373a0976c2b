#include "dqv/hub/internal/recorderlink.h"

#include "dqv/hub/internal/hubintervals.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

Utf8Text OriginOf(const NetDeviceInfo& info) {
  if (info.isForwarded != 0) return HttpOrigin(AnsiToUtf8(Trimmed(info.serverAddress)), info.serverPort);
  // A serial number may follow the host.
  return HttpOrigin(AnsiToUtf8(Trimmed(FieldAt(info.address, ';', 0))), info.port);
}

}  // namespace

RecorderLink::RecorderLink(const NetDeviceInfo& info)
    : id_(info.id), origin_(OriginOf(info)), user_(AnsiToUtf8(info.user)), password_(AnsiToUtf8(info.password)) {}

HttpReply RecorderLink::Get(std::string_view operation, const QueryValues& values) {
  return client_.Send(Request(operation, values));
}

bool RecorderLink::Post(std::string_view operation, const QueryValues& values, std::string body) {
  HttpRequest request = Request(operation, values);
  request.upload = UploadOf(std::move(body));
  return client_.Send(request).IsSuccess();
}

HttpRequest RecorderLink::StreamRequest(std::string_view operation, const QueryValues& values) const {
  HttpRequest request = Request(operation, values);
  request.timeouts = TheHubIntervals().stream;
  return request;
}

HttpRequest RecorderLink::Request(std::string_view operation, const QueryValues& values) const {
  HttpRequest request;
  request.origin = origin_;
  request.target = Utf8Text(FormatText("/recorder/%s?id=%s", {operation, PercentEncode(AnsiToUtf8(id_)).view()}));
  if (!values.empty()) (request.target += '&') += QueryText(values);
  request.headers = {"Content-Type: application/octet-stream"_utf8};
  request.user = user_;
  request.password = password_;
  request.timeouts = TheHubIntervals().call;
  // A GET of a recorder only reads; a command is a POST, which goes out once whatever this says.
  request.isRepeatable = true;
  return request;
}

}  // namespace dqv
