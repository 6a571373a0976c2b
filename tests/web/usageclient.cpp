// A client that keeps its usage analytics in a static and returns from `main` while their worker runs. Its arguments:
// the analytics host, and a file whose appearance lets it end.

#include <filesystem>
#include <thread>

#include "dqv/DQvPublicData.h"

using namespace dqv;

namespace {

CFAppWebInfo analytics;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  analytics.Init(argv[1], "k", "d", nullptr);
  while (!std::filesystem::exists(argv[2])) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}
