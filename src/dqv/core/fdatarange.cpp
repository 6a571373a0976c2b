#include "dqv/core/fdatarange.h"

#include <cmath>

namespace dqv {

void CFDataRange::AddData(double value) {
  if (std::isnan(value)) return;
  if (isEmpty_ || value < minimum_) minimum_ = value;
  if (isEmpty_ || value > maximum_) maximum_ = value;
  isEmpty_ = false;
}

void CFDataRange::GetDataRange(double& minimum, double& maximum) const {
  minimum = GetDataRangeMin();
  maximum = GetDataRangeMax();
}

}  // namespace dqv
