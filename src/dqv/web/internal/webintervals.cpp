/*
 * Holds the one set of waiting times that all callers share.
 */
#include "dqv/web/internal/webintervals.h"

namespace dqv {

WebIntervals& TheWebIntervals() {
  static WebIntervals intervals;
  return intervals;
}

}  // namespace dqv
