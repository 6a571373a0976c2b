/*
 * Converts the values of a black-box day from their logged units on the way out, and finds the
 * unit name to show for a column. One table ties each quantity to its settings key, its converter
 * and its range of unit codes, and both conversion and naming look units up there.
 */
#include "dqv/blackbox/blackboxdatauint.h"

#include "dqv/core/dataenvironment.h"
#include "dqv/core/funitchange.h"

namespace dqv {
namespace {

struct Quantity {
  const char* setting;
  CFUnitChangeItem* converter;
  /// Its codes run in the order of the converter's own unit numbers.
  EBlackBoxUnit first;
  EBlackBoxUnit last;
};

/// In the order of `m_strUnitName`.
constexpr Quantity kQuantities[] = {
    {"Speed", &CFUnitChange::a_UnitSpeed, EBlackBoxUnit_Kmh, EBlackBoxUnit_Mph},
    {"Temp", &CFUnitChange::a_UnitTemp, EBlackBoxUnit_Celsius, EBlackBoxUnit_Fahrenheit},
    {"Length", &CFUnitChange::a_UnitLength, EBlackBoxUnit_Metre, EBlackBoxUnit_Mile},
};

// Null for `EBlackBoxUnit_None`, which lies in no range.
const Quantity* QuantityOf(EBlackBoxUnit unit) {
  for (const Quantity& quantity : kQuantities) {
    if (unit >= quantity.first && unit <= quantity.last) return &quantity;
  }
  return nullptr;
}

}  // namespace

double CBlackBoxDataUint::ChangeUnit(double value, EBlackBoxUnit unit) {
  const Quantity* quantity = QuantityOf(unit);
  if (quantity == nullptr) return value;
  // The difference is the converter's own number: mile is 7 - 5 = 2.
  return quantity->converter->Convert(value, unit - quantity->first, CFUnitChangeItem::kStoredUnit);
}

void CBlackBoxDataUint::BlackDataAfterInitUnit() {
  for (const Quantity& quantity : kQuantities) {
    const bool isChosen = CDataEnvironment::GetData()->GetIniData("Unit", quantity.setting, -1) != -1;
    // `quantity` must remain a reference into the table, because its address gives the index of
    // the name.
    m_strUnitName[&quantity - kQuantities] = isChosen ? quantity.converter->GetTargetName() : CString();
  }
}

CString CBlackBoxDataUint::GetUnitName(int column) const {
  // Also covers a column that does not exist, for which the count is -1.
  if (GetDataCount(column) < 1) return {};
  const EBlackBoxUnit unit = m_vecField[column].units[0].eUnit;
  const Quantity* quantity = QuantityOf(unit);
  if (quantity == nullptr) return {};
  const CString& chosen = m_strUnitName[quantity - kQuantities];
  return chosen.IsEmpty() ? quantity->converter->GetUnitName(unit - quantity->first) : chosen;
}

}  // namespace dqv
