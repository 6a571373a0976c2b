#include "dqv/web/centerdata.h"

#include "dqv/web/internal/platformreply.h"
#include "dqv/web/internal/webrequest.h"

namespace dqv {

int CCenterDataWeb2::LoadData(const CString& server, const CString& user, const CString& password) {
  if (Store() == nullptr) return 0;
  const auto fetch = [&](const char* operation) {
    return Fetch(Formatted("http://%s/cms_service.asmx/%s?username=%s&userpassword=%s", server, operation,
                           QueryValue(user), QueryValue(password)));
  };
  const bool hasGroups = ImportGroupTable(fetch("GetGroupInfo"), *Store());
  const bool hasCars = ImportCarTable(fetch("GetCarInfo"), *Store());
  const bool hasRecorders = ImportRecorderTable(fetch("GetTerminalInfo"), *Store());
  return hasGroups && hasCars && hasRecorders;
}

int CCenterDataWeb4::LoadData(const CString& server, const CString& user, const CString& password) {
  if (Store() == nullptr) return 0;
  const CString service = Formatted("http://%s/API/WebService/Service.asmx", server);
  const auto fetch = [&](const char* method) {
    return Fetch(Formatted(R"(%s/Get?Method=%s&Param={"Token":"%s"})", service, method, JsonQueryValue(token_)));
  };
  Fetch(service);
  const CString login = Formatted(R"(%s/Login?Param={"UserName":"%s","Password":"%s"})", service, JsonQueryValue(user),
                                  JsonQueryValue(password));
  const bool isLoggedIn = ReadToken(Fetch(login), token_);
  const bool hasGroup = ImportGroup(fetch("GroupInfo"), *Store());
  const bool hasVehicle = ImportVehicle(fetch("VehicleDevice"), *Store());
  return isLoggedIn && hasGroup && hasVehicle;
}

CCenterData* CCenterDataFactory::Create(const CString& kind) {
  if (kind == "Web2") return new CCenterDataWeb2;
  return kind == "Web4" ? new CCenterDataWeb4 : nullptr;
}

}  // namespace dqv
