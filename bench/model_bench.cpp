/*
 * Measures the tables of recorders, channel groups and input/output names, the alarm rules and the
 * black-box day. Each figure sets an operation against a bare counterpart, against its inverse, or
 * against the same operation on other data. The measures wrap both sides in Work closures, which
 * Ratio runs in turns, and Report prints the outcome. A closure runs many times, so it has to
 * bring back its own starting state, or a later run would find nothing to do and look fast.
 */
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "dqv/alarm/alarmmanager.h"
#include "dqv/blackbox/blackboxdata.h"
#include "dqv/model/datachannelgroup.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/model/iomanager.h"
#include "measure.h"
#include "support/scratchenvironment.h"

using namespace dqv;
using namespace dqv::bench;

namespace {

void MeasureRecorders() {
  std::vector<CString> keys;
  for (int i = 0; i < 100'000; ++i) keys.push_back(Formatted("dns:%07d", i));
  SDataCarInfo car;
  SDataDeviceInfo recorder;
  CDataDeviceInfo::InitData(recorder);
  recorder.parent = &car;

  // Both closures build, fill, search and destroy their table within the timed part, and reuse the
  // one record with a new id, so that the container is the main difference.
  const Work table = [&] {
    CDataDeviceInfo recorders;
    for (const CString& key : keys) {
      recorder.sId = key;
      recorders.AddData(recorder);
    }
    for (const CString& key : keys) Require(recorders.GetData(key) != nullptr, "lookup");
  };
  const Work bareMap = [&] {
    std::map<CString, SDataDeviceInfo> recorders;
    for (const CString& key : keys) {
      recorder.sId = key;
      recorders.emplace(key, recorder);
    }
    for (const CString& key : keys) Require(recorders.contains(key), "bare lookup");
  };
  Report("add and find 100,000 recorders / std::map", Ratio(table, bareMap), 2);
}

// All groups get the same 50 member ids, so 2,000 groups hold 100,000 members.
CDataChannelGroup ChannelGroups(int count) {
  CDataChannelGroup groups;
  for (int number = 0; number < count; ++number) {
    SDataChannelGroup group;
    group.sId = Formatted("group%d", number);
    groups.AddData(group);
    for (int channel = 0; channel < 50; ++channel) {
      SDataChannelGroupItem member;
      member.sId = CDataChannelGroupItem::CreateId("dns:00993", channel);
      groups.AddItem(group.sId, &member);
    }
  }
  return groups;
}

void MeasureChannelGroups() {
  const test::ScratchFolder scratch;
  const auto write = [&](int count) -> Work {
    // The groups are built when the closure is made, outside the timed part. The closure owns them
    // and both forms of the file's name, because it outlives this call.
    return [groups = ChannelGroups(count), path = scratch.Path(std::to_string(count)),
            native = scratch.Native(std::to_string(count))] {
      std::filesystem::remove(native);  // An unchanged file would not be saved again.
      groups.WriteFile(path);
    };
  };
  // The closures of both sizes share this counter by reference, so no two runs get the same link
  // name.
  int links = 0;
  const auto read = [&](int count) -> Work {
    return [&, count] {
      // Under a name that was read before, the file would not be parsed again.
      const std::string name = "link" + std::to_string(++links);
      // The target is relative and resolves beside the link, to the file named after the count
      // that the write measure left there.
      std::filesystem::create_symlink(std::to_string(count), scratch.Native(name));
      CDataChannelGroup groups;
      groups.ReadFile(scratch.Path(name));
      // The last group is checked as well as the count, so a file that was cut short ends the run.
      Require(groups.GetCount() == count && groups.GetDataByIndex(count - 1)->pItems->GetCount() == 50, "groups");
    };
  };
  // A single small run would mostly pay for the heap that the large one has just left behind.
  const auto growth = [](const Work& large, const Work& small) {
    // Ten small runs handle as much data as the large one. If the large run takes 0.48 s and the
    // ten take 0.40 s, the result is 10 * 1.2 = 12. Cost in proportion to the size gives 10, and
    // quadratic cost would give about 100.
    const Work tenSmall = [&] {
      for (int run = 0; run < 10; ++run) small();
    };
    return 10 * Ratio(large, tenSmall, 10);
  };
  // Writing has to come first, since the read measure links to the files that it leaves.
  Report("write 2,000 channel groups / 200", growth(write(2000), write(200)), 13);
  Report("read 2,000 channel groups / 200", growth(read(2000), read(200)), 13);
}

void MeasureInputOutputNames() {
  const test::ScratchEnvironment scratch;
  const auto names = [](int count, const char* word) {
    // A std::function may copy its closure. With a shared pointer the copies use one table instead
    // of needing their own.
    auto io = std::make_shared<CIOManager>();
    for (int point = 0; point < count; ++point)
      io->AddName(Formatted("IN%06d", point), Formatted("%s %d", word, point));
    return io;
  };
  const auto write = [&](int count) -> Work {
    return [io = names(count, "door"), path = scratch.Path(std::to_string(count)),
            native = scratch.Native(std::to_string(count))] {
      { std::ofstream empty(native); }  // The file must exist, and a file that holds the names would not change.
      io->WriteFile(path);
    };
  };
  // Every line of the file changes: it holds the same points under older names.
  const auto rewrite = [&](int count) -> Work {
    const std::string old = scratch.Native("old" + std::to_string(count));
    {
      { std::ofstream empty(old); }
      names(count, "gate")->WriteFile(scratch.Path("old" + std::to_string(count)));
    }
    // The previous run has replaced the old content, so each run first copies it back. The copy is
    // part of the time at both sizes and grows with the file too.
    return [io = names(count, "door"), old, path = scratch.Path("new" + std::to_string(count)),
            native = scratch.Native("new" + std::to_string(count))] {
      std::filesystem::copy_file(old, native, std::filesystem::copy_options::overwrite_existing);
      io->WriteFile(path);
    };
  };
  int links = 0;
  const auto read = [&](int count) -> Work {
    return [&, count] {
      // Under a name that was read before, the file would not be parsed again.
      const std::string name = "io" + std::to_string(++links);
      std::filesystem::create_symlink(std::to_string(count), scratch.Native(name));
      CIOManager io;
      io.ReadFile(scratch.Path(name));
      Require(io.GetCountIo() == count, "names");
    };
  };
  const auto growth = [](const Work& large, const Work& small, int rounds) {
    const Work tenSmall = [&] {
      for (int run = 0; run < 10; ++run) small();
    };
    return 10 * Ratio(large, tenSmall, rounds);
  };
  Report("write 20,000 input/output names / 2,000", growth(write(20'000), write(2'000), 10), 13);
  // Ratio runs its reference first, so the first read here relies on the file of 20,000 names that
  // the line above left.
  Report("write 20,000 input/output names / read them", Ratio(write(20'000), read(20'000)), 20);
  // These two untimed runs create the files that the next line reads.
  write(500'000)();
  write(50'000)();
  Report("read 500,000 input/output names / 50,000", growth(read(500'000), read(50'000), 5), 13);
  Report("write 500,000 input/output names / 50,000", growth(write(500'000), write(50'000), 5), 13);
  Report("rewrite 500,000 input/output names / 50,000", growth(rewrite(500'000), rewrite(50'000), 5), 13);
}

void MeasureAlarmRules() {
  const test::ScratchEnvironment scratch("[AlarmFilter]\r\nDvr_speed=1\r\n");
  CAlarmManager alarms;
  alarms.Read(scratch.Path());
  for (int rule = 0; rule < 100; ++rule) {
    // The rules differ in their recorder id alone, from dns:00000 for the oldest to dns:00099 for
    // the newest.
    const std::vector<CString> ids{Formatted("dns:%05d", rule)};
    // The plan repeats one segment seven times, from second 0 to 86,399, the last of a day, so the
    // outcome does not hang on when the benchmark runs.
    const SChannelTime plan{.channels = {0, 1, 2, 3}, .week_plan = {7, {{0, 86399, STimeSegment::kActive}}}};
    alarms.AddAlarmSub("Dvr_speed", "rule", g_strDefaultAlarmLevelId, &ids, {plan});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const Work decide = [&] {
    // Only the oldest rule matches, and it is tried last.
    for (int i = 0; i < 20'000; ++i) Require(alarms.IsDone("Dvr_speed", "dns:00000", 3, 100, 2) != nullptr, "level");
  };
  // Both loops make 20,000 calls, so the ratio also holds for one call: a decision may cost as
  // much as 20 stat calls.
  const Work bareStat = [native = scratch.Native("program.ini")] {
    struct stat status {};
    for (int i = 0; i < 20'000; ++i) Require(stat(native.c_str(), &status) == 0, "stat");
  };
  Report("IsDone through 100 rules / stat", Ratio(decide, bareStat), 20);
}

/// A unit for each slot, or none.
using UnitOf = std::function<std::optional<EBlackBoxUnit>(int slot)>;

// The closure copies `unitOf` but refers to `times`, so the vector must outlive the returned Work.
Work FeedDay(const std::vector<COleDateTime>& times, const UnitOf& unitOf, int unitRanges) {
  return [&times, unitOf, unitRanges] {
    constexpr int kColumns = 16;
    CBlackBoxData day;
    for (int column = 0; column < kColumns; ++column) day.AddItem(std::to_string(column));
    for (const COleDateTime& time : times) {
      const int slot = day.InsertTime(time);
      const std::optional<EBlackBoxUnit> unit = unitOf(slot);
      for (int column = 0; column < kColumns; ++column) {
        if (unit) {
          day.InsertData(slot, slot % 97, true, *unit);
        } else {
          day.InsertData(slot, slot % 97, true);
        }
      }
    }
    // Proves that every second of the day was stored and that column 0 ended with the expected
    // number of unit entries, whatever the order of insertion.
    Require(day.GetDataCount(0) == CBlackBoxData::kSecondsOfDay && day.GetDataField(0)->nUintCount == unitRanges,
            "day");
  };
}

void MeasureBlackBox() {
  std::vector<COleDateTime> inOrder;
  for (int second = 0; second < CBlackBoxData::kSecondsOfDay; ++second) {
    inOrder.emplace_back(2024, 1, 31, second / 3600, second / 60 % 60, second % 60);
  }
  std::vector<COleDateTime> shuffled = inOrder;
  // The generator has its default seed, so every run of the program shuffles with the same random
  // numbers.
  std::ranges::shuffle(shuffled, std::mt19937());
  // A unit holds for 10,800 seconds, which is three hours: slots 0 to 10,799 are in km/h, the next
  // 10,800 in mph, and so on. A day has eight such stretches, hence the 8 passed to FeedDay.
  const UnitOf byQuarter = [](int slot) { return slot / 10'800 % 2 == 0 ? EBlackBoxUnit_Kmh : EBlackBoxUnit_Mph; };
  const Work normal = FeedDay(inOrder, byQuarter, 8);
  Report("black-box day shuffled / in order", Ratio(FeedDay(shuffled, byQuarter, 8), normal), 5);

  // The odd seconds without a unit, then the even ones in order, each with another unit than the one before.
  std::vector<COleDateTime> oddFirst;
  for (const int parity : {1, 0}) {
    for (int second = parity; second < CBlackBoxData::kSecondsOfDay; second += 2) oddFirst.push_back(inOrder[second]);
  }
  // Slot 0 gives km/h, slot 2 mph and slot 4 km/h again, so the unit changes at each even second.
  // That is far more often than a field keeps units, so the expected count is the bound
  // kMostUnits.
  const UnitOf alternating = [](int slot) -> std::optional<EBlackBoxUnit> {
    if (slot % 2 == 1) return std::nullopt;
    return slot / 2 % 2 == 0 ? EBlackBoxUnit_Kmh : EBlackBoxUnit_Mph;
  };
  Report("black-box day alternating units / in order",
         Ratio(FeedDay(oddFirst, alternating, SBlackDataField::kMostUnits), normal), 5);
}

}  // namespace

int main() {
  MeasureRecorders();
  MeasureChannelGroups();
  MeasureInputOutputNames();
  MeasureAlarmRules();
  MeasureBlackBox();
}
