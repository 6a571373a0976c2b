#include "dqv/hub/internal/hubintervals.h"

namespace dqv {

HubIntervals& TheHubIntervals() {
  static HubIntervals intervals;
  return intervals;
}

}  // namespace dqv
