#include <malloc.h>

#include <algorithm>

#include "dqv/web/centerdata.h"
#include "measure.h"
#include "support/scratchstore.h"
#include "support/simulator.h"

using namespace dqv;
using namespace dqv::bench;

namespace {

constexpr int kRecorders = 100'000;

void Publish(test::Simulator& simulator) {
  CString groups = "GroupID,GroupName,GroupFatherName;";
  CString cars = "CarLicense,ConductorName,GroupID;";
  CString recorders = "TerminalID,CarLicense,LinkType,TransmitIP,TransmitPort,ChannelCount;";
  for (int number = 0; number < kRecorders; ++number) {
    if (number % 100 == 0) groups += Formatted("line-%d,%d路,;", number / 100, number / 100);
    cars += Formatted("粤B%06d,司机%d,line-%d;", number, number, number / 100);
    recorders += Formatted("dns:%06d,粤B%06d,121,10.0.0.1,17891,4;", number, number);
  }
  simulator.Control("platform", {{"GetGroupInfo", ""}}, groups.Bytes());
  simulator.Control("platform", {{"GetCarInfo", ""}}, cars.Bytes());
  simulator.Control("platform", {{"GetTerminalInfo", ""}}, recorders.Bytes());
}

/// Each run starts with an empty store and without spare memory, as it would in a new process.
double Filling(const Work& fill) {
  test::ScratchStore::Empty();
  malloc_trim(0);
  const double seconds = Seconds(fill);
  const CDataDeviceInfo& recorders = CQvDataInfo::GetData()->m_dataDevice;
  Require(recorders.GetCount() == kRecorders && recorders.GetDataByIndex(7)->parent != nullptr, "filling the store");
  return seconds;
}

}  // namespace

int main() {
  const test::ScratchStore scratch;
  test::Simulator simulator;
  Publish(simulator);
  CQvDataInfo& store = *CQvDataInfo::GetData();
  CCenterDataWeb2 platform;
  platform.SetData(&store);

  double load = 1e9;
  double read = 1e9;
  for (int round = 0; round < 5; ++round) {
    load = std::min(load, Filling([&] { platform.LoadData(simulator.Host(), "admin", "secret"); }));
    if (round == 0) store.WriteData();
    read = std::min(read, Filling([&] { store.ReadData(); }));
  }
  Report("importing 100,000 cars and recorders / ReadData of them", load / read, 1);
}
