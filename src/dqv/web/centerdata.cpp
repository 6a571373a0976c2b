#include "dqv/web/centerdata.h"

#include <new>

#include "dqv/core/fsystemapi.h"
#include "dqv/web/internal/platformreply.h"
#include "dqv/web/internal/webrequest.h"

namespace dqv {
namespace {

/// Runs one step of an import. Missing memory fails the step alone, with a trace line, since a long reply may need
/// more than the process has to spare.
template <class Step>
bool Guarded(const char* name, const Step& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    try {
      CFSystemApi::Trace("\nQv_CenterData: the step %s failed, short of memory ", name);
    } catch (const std::bad_alloc&) {
      // Nothing is left to tell it with.
    }
    return false;
  }
}

}  // namespace

int CCenterDataWeb2::LoadData(const CString& server, const CString& user, const CString& password) {
  if (Store() == nullptr) return 0;
  CQvDataInfo& store = *Store();
  const auto step = [&](const char* operation, bool (*import)(std::string_view, CQvDataInfo&)) {
    return Guarded(operation, [&] {
      return import(Fetch(Formatted("http://%s/cms_service.asmx/%s?username=%s&userpassword=%s", server, operation,
                                    QueryValue(user), QueryValue(password))),
                    store);
    });
  };
  const bool hasGroups = step("GetGroupInfo", ImportGroupTable);
  const bool hasCars = step("GetCarInfo", ImportCarTable);
  const bool hasRecorders = step("GetTerminalInfo", ImportRecorderTable);
  return hasGroups && hasCars && hasRecorders;
}

int CCenterDataWeb4::LoadData(const CString& server, const CString& user, const CString& password) {
  if (Store() == nullptr) return 0;
  CQvDataInfo& store = *Store();
  const CString service = Formatted("http://%s/API/WebService/Service.asmx", server);
  const auto step = [&](const char* method, bool (*import)(std::string_view, CQvDataInfo&)) {
    return Guarded(method, [&] {
      return import(
          Fetch(Formatted(R"(%s/Get?Method=%s&Param={"Token":"%s"})", service, method, JsonQueryValue(token_))), store);
    });
  };
  Guarded("probe", [&] {
    Fetch(service);
    return true;
  });
  const bool isLoggedIn = Guarded("Login", [&] {
    return ReadToken(Fetch(Formatted(R"(%s/Login?Param={"UserName":"%s","Password":"%s"})", service,
                                     JsonQueryValue(user), JsonQueryValue(password))),
                     token_);
  });
  const bool hasGroup = step("GroupInfo", ImportGroup);
  const bool hasVehicle = step("VehicleDevice", ImportVehicle);
  return isLoggedIn && hasGroup && hasVehicle;
}

CCenterData* CCenterDataFactory::Create(const CString& kind) {
  if (kind == "Web2") return new (std::nothrow) CCenterDataWeb2;
  return kind == "Web4" ? new (std::nothrow) CCenterDataWeb4 : nullptr;
}

}  // namespace dqv
