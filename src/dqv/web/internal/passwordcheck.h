#pragma once

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/net/internal/http.h"

namespace dqv {

/// Asks the recorder web service at `host` about the login that the central store holds for the recorder: 1 accepted, 0
/// refused. A service that cannot be reached accepts, since the recorder still checks the password itself and an outage
/// must not blind a fleet. Any thread may call; cancelling `client` ends the check as refused.
DQV_API int CheckTerminalPassword(const CString& host, const CString& recorderId, HttpClient& client);

}  // namespace dqv
