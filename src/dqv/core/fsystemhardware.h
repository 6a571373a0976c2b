#pragma once

#include <cstdint>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Processor load, memory and disk space of the whole system. Belongs to one thread. Each load is measured since the
/// previous call of the same function, the first since `Init`.
class DQV_API CCpuUseRate {
 public:
  /// `procFolder` is where the kernel's counters are mounted.
  int Init(const CString& procFolder = "\\proc\\");

  /// Percent, from the time that the processors spent in each state.
  int GetUserCpu();
  /// Percent, from the idle time against the clock; -1 when the counters cannot be read.
  int GetCpuByIdleTime();

  /// In MB. Like the disk functions it always returns 1, and leaves the outputs alone when the system does not tell.
  int GetPhysicalMemory(int& total, int& available) const;
  /// Percent.
  int GetMemoryLoad() const;

  /// In GB, for the file system that holds the path.
  static int GetDiskSpace(const CString& root, int& total, int& free);
  /// Adds the GB of every fixed disk to both values.
  int GetAllDiskSpace(int& total, int& free) const;

 private:
  struct Times {
    std::int64_t idle = 0;
    std::int64_t total = 0;
  };

  CString ReadCounters(const char* name) const;
  Times ReadStateTimes() const;
  Times ReadClockTimes() const;

  CString procFolder_ = "\\proc\\";
  int processors_ = 1;
  Times stateTimes_;
  Times clockTimes_;
};

class DQV_API CFSystemHardware {
 public:
  CFSystemHardware() { meter_.Init(); }

  /// The system's processor load in percent since the previous call.
  int GetUserCpu() { return meter_.GetUserCpu(); }

 private:
  CCpuUseRate meter_;
};

}  // namespace dqv
