#include "dqv/web/internal/webrequest.h"

#include "dqv/core/internal/json.h"
#include "dqv/platform/net/internal/url.h"
#include "dqv/web/fhttpsend.h"
#include "dqv/web/internal/httpget.h"

namespace dqv {

CString Fetch(const CString& url) {
  CString content;
  CString message;
  CFHttpSend::GetContent(url, "", content, message);
  return content;
}

CString Fetch(const CString& url, HttpClient& client, const HttpTimeouts& timeouts) {
  CString content;
  CString message;
  GetContentThrough(client, timeouts, url, "", content, message);
  return content;
}

// What `PercentEncode` gives is ASCII, which reads the same in both code pages.
CString QueryValue(std::string_view text) { return PercentEncode(AnsiToUtf8(text)).str(); }

CString JsonQueryValue(std::string_view text) {
  // Converted first, since the second byte of an ANSI character can look like a backslash.
  const std::string quoted = ToCompactJson(Json::Value(AnsiToUtf8(text).str())).Bytes();
  return PercentEncode(Utf8View(std::string_view(quoted).substr(1, quoted.rfind('"') - 1))).str();
}

}  // namespace dqv
