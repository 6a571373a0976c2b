#include <json/json.h>

#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "services.h"

namespace dqv::simulator {
namespace {

/// The login, the token, and the text with which each operation answers.
using Platform = std::map<std::string, std::string>;

Reply InXml(const std::string& text) {
  pugi::xml_document document;
  document.append_child("string").text() = text.c_str();
  std::ostringstream body;
  document.save(body);
  return Reply::Text(body.str(), "text/xml; charset=utf-8");
}

Reply Table(Platform& platform, const std::string& operation, const Request& request) {
  const bool isKnown =
      request.Value("username") == platform["user"] && request.Value("userpassword") == platform["password"];
  return isKnown ? InXml(platform[operation]) : Reply::Status(403);
}

bool HasParameter(const Request& request, const char* name, const std::string& value) {
  std::istringstream text(request.Value("Param"));
  Json::Value parameters;
  return Json::parseFromStream(Json::CharReaderBuilder(), text, &parameters, nullptr) && parameters.isObject() &&
         parameters[name] == value;
}

Reply Result(bool isAllowed, const std::string& json) {
  return InXml(isAllowed ? R"({"Code":"200","Result":)" + json + '}' : R"({"Code":"403"})");
}

Reply Login(Platform& platform, const Request& request) {
  return Result(
      HasParameter(request, "UserName", platform["user"]) && HasParameter(request, "Password", platform["password"]),
      R"({"Token":)" + Json::valueToQuotedString(platform["token"].c_str()) + '}');
}

Reply Get(Platform& platform, const Request& request) {
  return Result(HasParameter(request, "Token", platform["token"]), platform[request.Value("Method")]);
}

}  // namespace

void ServePlatforms(Server& server) {
  const auto platform = std::make_shared<Platform>(Platform{{"user", "admin"}, {"password", "secret"}, {"token", "T"}});
  for (const std::string operation : {"GetGroupInfo", "GetCarInfo", "GetTerminalInfo"}) {
    server.Route("/cms_service.asmx/" + operation,
                 [=](const Request& request) { return Table(*platform, operation, request); });
  }

  const std::string service = "/API/WebService/Service.asmx";
  server.Route(service, [](const Request&) { return Reply(); });
  server.Route(service + "/Login", [=](const Request& request) { return Login(*platform, request); });
  server.Route(service + "/Get", [=](const Request& request) { return Get(*platform, request); });

  server.Route("/control/platform", [=](const Request& request) {
    for (const auto& [name, value] : request.values) (*platform)[name] = value.empty() ? request.body : value;
    return Reply();
  });
}

}  // namespace dqv::simulator
