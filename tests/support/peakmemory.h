#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace dqv::test {

/// The most memory that this process held resident since it was made, over what it held then.
class PeakGrowth {
 public:
  PeakGrowth() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = Kibibytes();
  }
  std::size_t Bytes() const { return (Kibibytes() - start_) * 1024; }

 private:
  static std::size_t Kibibytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    std::size_t kibibytes = 0;
    status >> kibibytes;
    return kibibytes;
  }

  std::size_t start_ = 0;
};

}  // namespace dqv::test
