#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// `CFHttpSend::GetContent` through a client that another thread may cancel, which fails the request under way at once,
/// and with waits of the caller's choosing.
int GetContentThrough(HttpClient& client, const HttpTimeouts& timeouts, const CString& url, const CString& cookie,
                      CString& content, CString& message);

}  // namespace dqv
