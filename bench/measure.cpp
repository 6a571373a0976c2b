/*
 * Times work on the steady clock, reads the process's peak memory and prints one line for each
 * figure. Report and ReportAtLeast mark a missed target and go on, while Require ends the process
 * with status 1.
 */
#include "measure.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "support/peakmemory.h"

namespace dqv::bench {

double Seconds(const Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Ratio(const Work& work, const Work& reference, int rounds) {
  double best = std::numeric_limits<double>::max();
  double bestReference = best;
  for (int round = 0; round < rounds; ++round) {
    bestReference = std::min(bestReference, Seconds(reference));
    best = std::min(best, Seconds(work));
  }
  // The two best times may come from different rounds: 0.30 and 0.26 s of work against 0.10 and
  // 0.13 s of reference give 0.26 / 0.10 = 2.6.
  return best / bestReference;
}

void Report(const std::string& name, double figure, double atMost, const char* unit) {
  std::printf("%-72s %8.2f %-3s  target %g%s\n", name.c_str(), figure, unit, atMost, figure > atMost ? "  MISSED" : "");
  // Output to a pipe or a file is buffered in blocks, so without the flush a finished line could
  // stay unseen during the next long measure.
  std::fflush(stdout);
}

void ReportAtLeast(const std::string& name, double figure, double atLeast, const char* unit) {
  std::printf("%-72s %8.2f %-3s  target at least %g%s\n", name.c_str(), figure, unit, atLeast,
              figure < atLeast ? "  MISSED" : "");
  std::fflush(stdout);
}

void Show(const std::string& name, double figure, const char* unit) {
  std::printf("%-72s %8.2f %-3s  for comparison\n", name.c_str(), figure, unit);
  std::fflush(stdout);
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "benchmark failed: %s\n", what);
  std::exit(1);
}

double PeakMemoryMiB() { return static_cast<double>(test::ResidentPeakBytes()) / (1 << 20); }

void ResetPeakMemory() { test::ResetResidentPeak(); }

void RaiseDescriptorLimit() {
  rlimit descriptors{};
  getrlimit(RLIMIT_NOFILE, &descriptors);
  // A process may raise its soft limit up to the hard one without privileges.
  descriptors.rlim_cur = descriptors.rlim_max;
  setrlimit(RLIMIT_NOFILE, &descriptors);
}

}  // namespace dqv::bench
