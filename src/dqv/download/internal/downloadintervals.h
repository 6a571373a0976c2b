#pragma once

#include <chrono>

#include "dqv/platform/base/types.h"

namespace dqv {

/// The waiting times of the blocking downloads.
struct DownloadIntervals {
  std::chrono::milliseconds poll{100};
};

/// Change it only while no download runs.
DQV_API DownloadIntervals& TheDownloadIntervals();

}  // namespace dqv
