#include <pugixml.hpp>

#include "dqv/platform/base/format.h"
#include "services.h"

namespace dqv::simulator {
namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";

std::string Envelope(const std::string& body) {
  return R"(<?xml version="1.0" encoding="utf-8"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">)"
         "<s:Body>" +
         body + "</s:Body></s:Envelope>";
}

bool IsKnown(Fleet& fleet, pugi::xml_node call) {
  for (auto& [id, recorder] : fleet) {
    if (recorder["serial"] == call.child_value("serial") && recorder["user"] == call.child_value("username") &&
        recorder["password"] == call.child_value("userpassword")) {
      return true;
    }
  }
  return false;
}

Reply Check(Fleet& fleet, const Request& request) {
  pugi::xml_document document;
  document.load_string(request.body.c_str());
  const pugi::xml_node call = document.select_node("/*/*/CheckTerminalPw").node();
  if (!call) {
    Reply fault = Reply::Text(Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring/></s:Fault>"), kXml);
    fault.status = 500;
    return fault;
  }
  return Reply::Text(Envelope(FormatText(R"(<CheckTerminalPwResponse xmlns="%s"><CheckTerminalPwResult>%d)"
                                         "</CheckTerminalPwResult></CheckTerminalPwResponse>",
                                         {call.attribute("xmlns").value(), IsKnown(fleet, call) ? 1 : -1})),
                     kXml);
}

}  // namespace

void ServePasswordCheck(Server& server, Fleet& fleet) {
  server.Route("/ddns_service.asmx", [&fleet](const Request& request) { return Check(fleet, request); });
}

}  // namespace dqv::simulator
