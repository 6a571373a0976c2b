// A small client that walks through the library's main jobs. It keeps its files beside itself, so scripts/demo runs a
// copy in a scratch folder.
// Usage: fleet_client PORT    (the port of a tools/simulator that has just been started)

#include <iostream>
#include <string>

#include "steps.h"

using namespace dqv;

namespace {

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

void LoadStore(CQvDataInfo& store) {
  store.ReadData();
  store.LoadUserPerssion();
  Require(store.SetUser("admin"), "there is no administrator");
  store.LoadUserData();
}

void SaveFleet(int port) {
  CQvDataInfo store;
  LoadStore(store);
  ImportFleet(store, port);
  store.WriteData();
  store.SaveUserData();
}

void ShowFleet(int port) {
  std::cout << "Fleet, imported from the web platform, saved in data.xml and loaded again\n";
  SaveFleet(port);
  CQvDataInfo& store = *CQvDataInfo::GetData();
  LoadStore(store);
  Require(store.m_dataDevice.GetCount() == 3, "the fleet did not come back");
  for (SDataDeviceInfo& recorder : store.m_dataDevice) {
    Require(recorder.sKey == "secret", "a password did not come back");
    std::cout << "  " << recorder.parent->parent->name << ": " << CDataDeviceInfo::GetName(&recorder) << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) try {
  Require(argc == 2, "give the port of tools/simulator");
  const int port = std::stoi(argv[1]);
  ShowSettings();
  ShowFleet(port);
  ShowRecorders(port);
  return 0;
} catch (const std::exception& failure) {
  std::cerr << "fleet_client: " << failure.what() << '\n';
  return 1;
}
