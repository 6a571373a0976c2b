#pragma once

#include <functional>
#include <string>

namespace dqv::bench {

using Work = std::function<void()>;

double Seconds(const Work& work);

/// The best time of `work` over the best time of `reference`. They take turns, so both meet the same noise.
double Ratio(const Work& work, const Work& reference, int rounds = 5);

/// Prints one line. A missed target is marked, but does not fail the run: the machines are noisy.
void Report(const std::string& name, double figure, double atMost, const char* unit = "x");
/// Prints one line whose figure should reach the target, such as a count of what works.
void ReportAtLeast(const std::string& name, double figure, double atLeast, const char* unit = "");
/// Prints one line without a target, such as a peer's figure beside ours.
void Show(const std::string& name, double figure, const char* unit = "x");

/// Ends the run when the measured code did not do its job, since its time would mean nothing.
void Require(bool holds, const char* what);

/// The most resident memory since `ResetPeakMemory`, or since the start.
double PeakMemoryMiB();
void ResetPeakMemory();

/// A fleet needs more descriptors than a process gets by default.
void RaiseDescriptorLimit();

/// Keeps the compiler from dropping a computation.
template <class T>
void Keep(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace dqv::bench
