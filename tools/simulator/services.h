#pragma once

// Each service adds its routes to the server. docs/recorder-protocol.md and docs/web-services.md list them.

#include <map>
#include <string>

#include "server.h"

namespace dqv::simulator {

/// Whatever a recorder knows or is told to do, as named texts, so that one route sets and one reads any of it.
using Recorder = std::map<std::string, std::string>;
/// By id.
using Fleet = std::map<std::string, Recorder>;

void ServeRecorders(Server& server, Fleet& fleet);
void ServeMessages(Server& server);
void ServePasswordCheck(Server& server, Fleet& fleet);
void ServePlatforms(Server& server);
void ServeCollector(Server& server);

}  // namespace dqv::simulator
