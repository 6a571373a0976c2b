#pragma once

#include <optional>
#include <string>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/net/internal/http.h"

namespace dqv::CmsWebService {

struct TerminalLogin {
  CString serial;
  CString user;
  CString password;
};

/// The SOAP 1.1 client of the recorder web service. One thread uses it; another ends a call by cancelling `client`.
class DQV_API CCmsWebServiceT {
 public:
  static constexpr int kRefused = -1;
  static constexpr int kUnreachable = -10;

  /// Reads the service's namespace from [System] WebServiceNamespace.
  explicit CCmsWebServiceT(HttpClient& client);

  /// False for what is no http or https URL with a path.
  bool SetUrl(const CString& url);

  /// True when the service answered, with its answer in `result`. Else `result` is `kUnreachable` when nothing at all
  /// came back or a gateway answered 502, 503 or 504 for it, and unchanged after any other failure.
  bool CheckTerminalPw(const TerminalLogin& login, int& result);

 private:
  HttpClient& client_;
  Utf8Text namespace_;
  HttpRequest request_;
};

/// The number in a reply of `CheckTerminalPw`; nothing for a fault and for anything else.
DQV_API std::optional<int> ReadCheckResult(std::string_view reply);

}  // namespace dqv::CmsWebService
