// Recorders, a message server and the web services on one loopback port, for the demo, the tests and the benchmarks.
// It prints its port and runs until it is killed. It begins without recorders: /control/set adds them.
// Usage: simulator [PORT]

#include <sys/resource.h>

#include <iostream>

#include "dqv/platform/base/internal/text.h"
#include "services.h"

using namespace dqv::simulator;

int main(int argc, char** argv) try {
  rlimit descriptors{};
  getrlimit(RLIMIT_NOFILE, &descriptors);
  descriptors.rlim_cur = descriptors.rlim_max;
  setrlimit(RLIMIT_NOFILE, &descriptors);

  Fleet fleet;
  Server server(argc > 1 ? dqv::ToInt(argv[1]) : 0);
  ServeRecorders(server, fleet);
  ServeMessages(server);
  ServePasswordCheck(server, fleet);
  ServePlatforms(server);
  ServeCollector(server);
  std::cout << server.Port() << std::endl;
  server.Run();
} catch (const std::exception& failure) {
  std::cerr << "simulator: " << failure.what() << '\n';
  return 1;
}
