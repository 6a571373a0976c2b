#include "dqv/device/internal/deviceintervals.h"

namespace dqv {

DeviceIntervals& TheDeviceIntervals() {
  static DeviceIntervals intervals;
  return intervals;
}

}  // namespace dqv
