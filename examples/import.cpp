/*
 * Puts a fleet of one group, three cars and three recorders on the simulator, then imports it into
 * the caller's store the way a client would. The logins are added afterwards.
 */
#include <memory>

#include "steps.h"

using namespace dqv;

namespace {

void PublishFleet(int port) {
  // The first record names the columns. A comma parts the fields and a semicolon ends each record,
  // the last one too.
  CString cars = "CarLicense,GroupID;";
  CString recorders = "TerminalID,CarLicense,TransmitIP,TransmitPort;";
  for (int number = 1; number <= 3; ++number) {
    cars += Formatted("bus-%d,line-7;", number);
    // The recorders share the simulator's address and port, so only their ids tell them apart.
    recorders += Formatted("dvr-%d,bus-%d,%s,%d;", number, number, kSimulatorAddress, port);
  }
  Simulate(port, "platform?GetGroupInfo=GroupID,GroupName;line-7,7路;"_ansi);
  Simulate(port, "platform?GetCarInfo=" + cars + "&GetTerminalInfo=" + recorders);
}

}  // namespace

void ImportFleet(CQvDataInfo& store, int simulatorPort) {
  PublishFleet(simulatorPort);
  const std::unique_ptr<CCenterData> platform(CCenterDataFactory::Create("Web2"));
  platform->SetData(&store);
  Require(platform->LoadData(Formatted("%s:%d", kSimulatorAddress, simulatorPort), "admin", "secret"),
          "the import failed");

  // The platform tells the way to a recorder, but not its login.
  for (SDataDeviceInfo& recorder : store.m_dataDevice) {
    recorder.sUser = "operator";
    recorder.sKey = "secret";
  }
}
