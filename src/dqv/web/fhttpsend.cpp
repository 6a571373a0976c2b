#include "dqv/web/fhttpsend.h"

#include "dqv/web/internal/httpget.h"
#include "dqv/web/internal/webintervals.h"

namespace dqv {

int CFHttpSend::GetContent(const CString& url, const CString& cookie, CString& content, CString& message) {
  HttpClient client;
  return GetContentThrough(client, TheWebIntervals().page, url, cookie, content, message);
}

}  // namespace dqv
