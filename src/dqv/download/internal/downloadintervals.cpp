/*
 * Keeps one shared set of waiting times, created on the first call.
 */
#include "dqv/download/internal/downloadintervals.h"

namespace dqv {

DownloadIntervals& TheDownloadIntervals() {
  static DownloadIntervals intervals;
  return intervals;
}

}  // namespace dqv
