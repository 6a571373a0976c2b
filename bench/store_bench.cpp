#include <malloc.h>

#include <algorithm>
#include <pugixml.hpp>

#include "measure.h"
#include "support/scratchstore.h"

using namespace dqv;
using namespace dqv::bench;
using Fleet = test::ScratchStore;

namespace {

void BuildFleet(int recorders) {
  SDataGroupInfo* group = nullptr;
  for (int number = 0; number < recorders; ++number) {
    if (number % 100 == 0) group = Fleet::AddGroup(Formatted("line-%d", number / 100));
    SDataCarInfo* car = Fleet::AddCar(Formatted("bus-%06d", number), group);
    SDataDeviceInfo& recorder = *Fleet::AddRecorder(Formatted("dns:%06d", number), car);
    recorder.sIp = Formatted("10.%d.%d.%d", number >> 16, number >> 8 & 255, number & 255);
    recorder.sUser = "operator";
    recorder.sKey = Formatted("key-%d", number);
  }
}

/// In seconds, each the best of several rounds.
struct Costs {
  double parse = 1e9;
  double read = 1e9;
  double write = 1e9;
};

/// Every run starts without spare memory, as it would in a new process.
void TakeBest(double& best, const Work& work) {
  malloc_trim(0);
  best = std::min(best, Seconds(work));
}

Costs Measure(int recorders, int rounds) {
  const Fleet scratch;
  CQvDataInfo& store = *CQvDataInfo::GetData();
  BuildFleet(recorders);
  Costs costs;
  for (int round = 0; round < rounds; ++round) {
    TakeBest(costs.write, [&] { store.WriteData(); });
    Fleet::Empty();
    TakeBest(costs.parse,
             [&] { Require(pugi::xml_document().load_file(scratch.Native("config/data.xml").c_str()), "parse"); });
    TakeBest(costs.read, [&] { store.ReadData(); });
    Require(store.m_dataDevice.GetCount() == recorders && store.m_dataDevice.GetDataByIndex(7)->sKey == "key-7",
            "read");
  }
  return costs;
}

}  // namespace

int main() {
  const Costs small = Measure(10'000, 10);
  const Costs large = Measure(100'000, 5);
  Report("ReadData of 100,000 recorders / bare parse", large.read / large.parse, 4.5);
  Report("WriteData of 100,000 recorders / bare parse", large.write / large.parse, 4.5);
  Report("ReadData of 100,000 recorders / of 10,000", large.read / small.read, 13);
  Report("WriteData of 100,000 recorders / of 10,000", large.write / small.write, 13);
  Report("peak memory of reading and writing 100,000 recorders", PeakMemoryMiB(), 600, "MiB");
}
