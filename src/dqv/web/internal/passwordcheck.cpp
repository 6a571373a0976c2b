#include "dqv/web/internal/passwordcheck.h"

#include "dqv/core/fsystemapi.h"
#include "dqv/store/qvdatainfo.h"
#include "dqv/web/internal/cmswebservice.h"

namespace dqv {
namespace {

using CmsWebService::CCmsWebServiceT;
using CmsWebService::TerminalLogin;

std::optional<TerminalLogin> LoginOf(const CString& recorderId) {
  std::optional<TerminalLogin> login;
  CQvDataInfo::GetData()->m_dataDevice.Inspect(recorderId, [&](const SDataDeviceInfo& recorder) {
    login = {recorder.sIp.Mid(recorder.sIp.ReverseFind(';') + 1), recorder.sUser, recorder.sKey};
  });
  return login;
}

}  // namespace

int CheckTerminalPassword(const CString& host, const CString& recorderId, HttpClient& client) {
  if (host.IsEmpty() || recorderId.IsEmpty()) return 0;
  const std::optional<TerminalLogin> login = LoginOf(recorderId);
  CCmsWebServiceT service(client);
  if (!login || !service.SetUrl("http://" + host + "/ddns_service.asmx")) return 0;

  int result = CCmsWebServiceT::kRefused;
  const auto isAccepted = [&] {
    return service.CheckTerminalPw(*login, result) && result != CCmsWebServiceT::kRefused;
  };
  if (isAccepted()) return 1;
  if (result != CCmsWebServiceT::kUnreachable) return isAccepted();
  CFSystemApi::Trace("\nQv_NetDevice: %s is let through, as the password service cannot be reached ", recorderId);
  return 1;
}

}  // namespace dqv
