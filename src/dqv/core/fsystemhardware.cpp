/*
 * Measures processor load, memory and disk space from the kernel's text files under `procFolder_`
 * and from `statvfs`. `Init` has to run first, because it counts the processors and takes the
 * first snapshots. `GetUserCpu` and `GetCpuByIdleTime` each swap their own snapshot for a fresh
 * one and work on the difference, so neither disturbs the other. Memory and disk figures are read
 * anew at each call.
 */
#include "dqv/core/fsystemhardware.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "dqv/core/internal/memorystatus.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

PhysicalMemory ReadMemoryIn(const CString& procFolder) {
  return ReadPhysicalMemory(ToNativePath(procFolder + "meminfo").c_str());
}

/// The mount table writes blanks and the like as a backslash and three octal digits.
std::string MountPoint(std::string_view field) {
  std::string path(field);
  for (std::size_t at = path.find('\\'); at != std::string::npos && at + 3 < path.size();
       at = path.find('\\', at + 1)) {
    // Four characters become one: `/my\040disk` turns into `/my disk`. The search goes on behind
    // the new character, so a decoded backslash does not start another sequence.
    path.replace(at, 4, 1, static_cast<char>(std::strtol(path.substr(at + 1, 3).c_str(), nullptr, 8)));
  }
  return path;
}

// Loop devices are left out because their space already lies on another disk. A missing
// `removable` file counts as not removable.
bool IsFixedDisk(std::string_view source, dev_t device) {
  if (!source.starts_with("/dev/") || source.starts_with("/dev/loop")) return false;
  const CString block = Formatted(R"(\sys\dev\block\%u:%u\)", major(device), minor(device));
  const auto isRemovable = [](const CString& folder) { return ReadWholeFile(folder + "removable") == "1\n"; };
  return !isRemovable(block) && !isRemovable(block + "..\\");  // A partition's flag is its disk's.
}

}  // namespace

int CCpuUseRate::Init(const CString& procFolder) {
  procFolder_ = WithTrailingSeparator(procFolder);
  // Counts the lines `cpu0`, `cpu1` and so on; the summary line comes first, has no line break
  // before it and is not counted. This must precede `ReadClockTimes`, which multiplies by the
  // result.
  processors_ = std::max(ReadCounters("stat").Replace("\ncpu", ""), 1);
  stateTimes_ = ReadStateTimes();
  clockTimes_ = ReadClockTimes();
  DebugTrace("DDDDD_CupCount %d", processors_);
  return 1;
}

// An unreadable file becomes an empty text, from which the parsers below get zeros.
CString CCpuUseRate::ReadCounters(const char* name) const { return ReadWholeFile(procFolder_ + name).value_or(""); }

CCpuUseRate::Times CCpuUseRate::ReadStateTimes() const {
  std::istringstream line(ReadCounters("stat").Bytes());
  std::string label;
  line >> label;
  // User, nice, system, idle, waiting for input, interrupts, soft interrupts, stolen. Later columns repeat user time.
  Times times;
  std::int64_t ticks = 0;
  for (int column = 0; column < 8 && line >> ticks; ++column) {
    times.total += ticks;
    if (column == 3 || column == 4) times.idle += ticks;
  }
  return times;
}

CCpuUseRate::Times CCpuUseRate::ReadClockTimes() const {
  const CString uptime = ReadCounters("uptime");
  const auto hundredths = [&](std::size_t index) { return std::llround(ToDouble(FieldAt(uptime, ' ', index)) * 100); };
  // The kernel's idle figure is summed over all processors, so the uptime is multiplied to match.
  // With 4 processors, `100.25 380.50` gives a total of 40100 and an idle time of 38050.
  return {.idle = hundredths(1), .total = hundredths(0) * processors_};
}

int CCpuUseRate::GetUserCpu() {
  const Times before = std::exchange(stateTimes_, ReadStateTimes());
  const std::int64_t total = stateTimes_.total - before.total;
  // If the total grew by 400 ticks and idle by 300, the load is 100 * 100 / 400 = 25. The
  // substitute divisor avoids a division by zero when two calls fall within the same tick.
  const std::int64_t load = (total - (stateTimes_.idle - before.idle)) * 100 / (total == 0 ? 100 : total);
  // The kernel's count of waiting time can step backwards.
  return load < 0 ? 1 : static_cast<int>(std::min<std::int64_t>(load, 100));
}

int CCpuUseRate::GetCpuByIdleTime() {
  const Times now = ReadClockTimes();
  // Leaves before the exchange, so a failed reading does not replace the last good snapshot.
  if (now.total == 0) return -1;
  const Times before = std::exchange(clockTimes_, now);
  if (now.total == before.total) return 0;
  const double idle = static_cast<double>(now.idle - before.idle) / static_cast<double>(now.total - before.total);
  return static_cast<int>(std::lround(100 - std::clamp(idle, 0.0, 1.0) * 100));
}

int CCpuUseRate::GetPhysicalMemory(int& total, int& available) const {
  if (const PhysicalMemory memory = ReadMemoryIn(procFolder_); memory.total != 0) {
    total = static_cast<int>(memory.total / 1024);
    available = static_cast<int>(memory.available / 1024);
  }
  return 1;
}

int CCpuUseRate::GetMemoryLoad() const { return ReadMemoryIn(procFolder_).PercentUsed(); }

int CCpuUseRate::GetDiskSpace(const CString& root, int& total, int& free) {
  struct statvfs disk {};
  if (statvfs(ToNativePath(root).c_str(), &disk) == 0) {
    // Bytes shifted by 30 bits are whole GB, rounded down: 26,214,400 blocks of 4,096 bytes give
    // 100.
    total = static_cast<int>(disk.f_blocks * disk.f_frsize >> 30);
    free = static_cast<int>(disk.f_bavail * disk.f_frsize >> 30);
  }
  return 1;
}

int CCpuUseRate::GetAllDiskSpace(int& total, int& free) const {
  const CString mounts = ReadCounters("mounts");
  // Holds views into `mounts`, which must therefore outlive it.
  std::set<std::string_view> counted;
  for (const std::string_view line : Split(mounts, '\n')) {
    const std::string_view source = FieldAt(line, ' ', 0);
    const std::string folder = MountPoint(FieldAt(line, ' ', 1));
    // The root counts whatever carries it. Network mounts are ruled out before they are touched, as they can hang.
    struct stat status {};
    if ((folder != "/" && !source.starts_with("/dev/")) || stat(folder.c_str(), &status) != 0) continue;
    if (!S_ISDIR(status.st_mode) || (folder != "/" && !IsFixedDisk(source, status.st_dev))) continue;
    // Comes after the other tests, so only a mount that counts claims its source. A device mounted
    // in two places is added once.
    if (!counted.insert(source).second) continue;

    // Starts at zero for each disk, so one that `statvfs` cannot read adds nothing.
    int diskTotal = 0;
    int diskFree = 0;
    GetDiskSpace(FromNativePath(Utf8View(folder)), diskTotal, diskFree);
    total += diskTotal;
    free += diskFree;
  }
  return 1;
}

}  // namespace dqv
