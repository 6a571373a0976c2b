#pragma once

#include "dqv/platform/base/types.h"

namespace dqv {

/// The smallest and largest of a series of numbers, reported with a margin on both sides. Both are 0 while it is empty.
class DQV_API CFDataRange {
 public:
  /// Forgets the margin too.
  void Clear() { *this = {}; }
  void SetFlag(int margin) { margin_ = margin; }
  /// Not-a-number is ignored.
  void AddData(double value);

  double GetDataRangeMin() const { return minimum_ - margin_; }
  double GetDataRangeMax() const { return maximum_ + margin_; }
  void GetDataRange(double& minimum, double& maximum) const;

 private:
  double minimum_ = 0;
  double maximum_ = 0;
  bool isEmpty_ = true;
  int margin_ = 0;
};

}  // namespace dqv
