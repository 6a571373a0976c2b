/*
 * Resets car records and stores copies of them, reporting a car without a key as null.
 */
#include "dqv/model/datacarinfo.h"

namespace dqv {

void CDataCarInfo::InitData(SDataCarInfo& car) {
  car = {};
  car.dataType = EQvDataType_Car;
}

SDataCarInfo* CDataCarInfo::AddData(SDataCarInfo& car) {
  SDataCarInfo* stored = Store(car);
  return car.sId.IsEmpty() ? nullptr : stored;
}

}  // namespace dqv
