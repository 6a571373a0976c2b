#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace dqv::test {

/// A sanitizer keeps freed memory aside, so that what is resident tells nothing of what the code needs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kIsPeakMeaningful = false;
#else
inline constexpr bool kIsPeakMeaningful = true;
#endif

/// The most memory that this process has held resident since it started or since `ResetResidentPeak`, in bytes.
inline std::size_t ResidentPeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word && word != "VmHWM:") {
  }
  std::size_t kibibytes = 0;
  status >> kibibytes;
  return kibibytes * 1024;
}

/// Lets the peak start again from what is resident now, once the free memory is given back.
inline void ResetResidentPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

/// The most memory that this process held resident since it was made, over what it held then.
class PeakGrowth {
 public:
  PeakGrowth() {
    ResetResidentPeak();
    start_ = ResidentPeakBytes();
  }
  std::size_t Bytes() const { return ResidentPeakBytes() - start_; }

 private:
  std::size_t start_ = 0;
};

}  // namespace dqv::test
