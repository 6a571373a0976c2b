#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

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

/// What one fresh process measured.
struct Sample {
  double seconds = 0;
  double peakMiB = 0;
};

/// Runs `work`, which returns the seconds of the step that counts, in a new process, as a client starts. The parent
/// holds nothing large, so the child's peak memory is its own.
template <class Work>
Sample InFreshProcess(const Work& work) {
  int pipeEnds[2];
  Require(pipe(pipeEnds) == 0, "pipe");
  const pid_t child = fork();
  Require(child >= 0, "fork");
  if (child == 0) {
    close(pipeEnds[0]);
    const Sample sample{work(), PeakMemoryMiB()};
    const bool isSent = write(pipeEnds[1], &sample, sizeof sample) == sizeof sample;
    _exit(isSent ? 0 : 1);  // Without the destructors, which would remove the parent's scratch folder.
  }
  close(pipeEnds[1]);
  Sample sample;
  const bool isRead = read(pipeEnds[0], &sample, sizeof sample) == sizeof sample;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Require(isRead && WIFEXITED(status) && WEXITSTATUS(status) == 0, "a measuring process");
  return sample;
}

/// The best time and the lowest peak of `rounds` fresh processes.
template <class Work>
Sample Best(int rounds, const Work& work) {
  Sample best{1e9, 1e9};
  for (int round = 0; round < rounds; ++round) {
    const Sample sample = InFreshProcess(work);
    best.seconds = std::min(best.seconds, sample.seconds);
    best.peakMiB = std::min(best.peakMiB, sample.peakMiB);
  }
  return best;
}

struct Costs {
  Sample parse;      ///< pugixml's bare parse, the reference.
  Sample peer;       ///< TinyXML's bare parse, which builds no records either.
  Sample read;       ///< ReadData.
  Sample readWrite;  ///< The time of WriteData after ReadData, and the peak of both.
};

void CheckFleet(int recorders) {
  const CDataDeviceInfo& table = CQvDataInfo::GetData()->m_dataDevice;
  Require(table.GetCount() == recorders && table.GetDataByIndex(7)->sKey == "key-7", "read");
}

Costs Measure(int recorders, int rounds) {
  const Fleet scratch;
  CQvDataInfo& store = *CQvDataInfo::GetData();
  const std::string path = scratch.Native("config/data.xml");
  InFreshProcess([&] {
    BuildFleet(recorders);
    store.WriteData();
    return 0.0;
  });

  Costs costs;
  costs.parse =
      Best(rounds, [&] { return Seconds([&] { Require(pugi::xml_document().load_file(path.c_str()), "parse"); }); });
  costs.peer = Best(rounds, [&] {
    return Seconds([&] {
      TiXmlDocument document(path);
      Require(document.LoadFile(), "TinyXML's parse");
    });
  });
  costs.read = Best(rounds, [&] {
    const double seconds = Seconds([&] { store.ReadData(); });
    CheckFleet(recorders);
    return seconds;
  });
  costs.readWrite = Best(rounds, [&] {
    store.ReadData();
    CheckFleet(recorders);
    return Seconds([&] { store.WriteData(); });
  });
  return costs;
}

}  // namespace

int main() {
  const Costs small = Measure(10'000, 3);
  const Costs large = Measure(100'000, 3);
  const double parse = large.parse.seconds;
  Report("ReadData of 100,000 recorders / bare parse, cold", large.read.seconds / parse, 4);
  Report("WriteData of 100,000 recorders / bare parse, cold", large.readWrite.seconds / parse, 3);
  Show("TinyXML's bare parse of the same file / bare parse, cold", large.peer.seconds / parse);
  Report("ReadData of 100,000 recorders / of 10,000", large.read.seconds / small.read.seconds, 13);
  Report("WriteData of 100,000 recorders / of 10,000", large.readWrite.seconds / small.readWrite.seconds, 13);
  Report("peak memory of reading and then writing 100,000 recorders", large.readWrite.peakMiB, 300, "MiB");
  Show("peak memory of reading 100,000 recorders", large.read.peakMiB, "MiB");
  Show("peak memory of TinyXML's bare parse of the same file", large.peer.peakMiB, "MiB");
  Show("peak memory of the bare parse", large.parse.peakMiB, "MiB");
}
