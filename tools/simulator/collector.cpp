#include "services.h"

namespace dqv::simulator {

void ServeCollector(Server& server) {
  // The journal is its record.
  server.Route("/i", [](const Request& request) {
    return Reply::Status(request.Value("app_key").empty() || request.Value("device_id").empty() ? 400 : 200);
  });
}

}  // namespace dqv::simulator
