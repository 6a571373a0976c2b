// A small client that walks through the library's main jobs. It keeps its files beside itself, so scripts/demo runs a
// copy in a scratch folder.

#include <dqv/DQvPublicData.h>

#include <iostream>
#include <stdexcept>

using namespace dqv;

namespace {

void Require(bool holds, const char* what) {
  if (!holds) throw std::runtime_error(what);
}

void ShowSettings() {
  std::cout << "Settings\n";
  CDataEnvironment& environment = *CDataEnvironment::GetData();
  environment.Init("admin", "", "");
  Require(CFSystemApi::FindFile(environment.GetPathUser()), "the user folder was not created");
  std::cout << "  user folder: " << environment.GetPathUser() << '\n';

  environment.SetIniData("System", "CheckOnline", "30");
  environment.SetIniDataUser("System", "CheckOnline", 5);
  const int retry = environment.GetIniData("System", "CheckOnline", 0);
  Require(retry == 5, "the user's setting did not win");
  std::cout << "  retry every " << retry << " s (the user's value; the installer's is 30)\n";
}

}  // namespace

int main() try {
  ShowSettings();
  return 0;
} catch (const std::exception& failure) {
  std::cerr << "fleet_client: " << failure.what() << '\n';
  return 1;
}
