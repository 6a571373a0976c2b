/*
 * Converts temperatures, speeds and lengths between units and writes them as text with a unit
 * name. `CFUnitChangeItem` keeps the names and the stored source and target, and resolves
 * `kStoredUnit` before it calls the virtual `ConvertValue`; the derived classes supply just names
 * and formulas. `CFUnitChange` forwards to one shared item for each quantity, so a changed target
 * affects all later conversions that rely on it.
 */
#include "dqv/core/funitchange.h"

#include "dqv/core/fchangetype.h"

namespace dqv {
namespace {

// The sign takes two bytes in the Chinese encodings and one otherwise, so the length of a
// temperature unit's name varies.
CString DegreeSign() {
  switch (GetDefaultLanguage()) {
    case kLanguageChineseTaiwan:
      return "\xA2\x58";
    case kLanguageChinesePrc:
      return "\xA1\xE3";
    default:
      return "\xB0";
  }
}

}  // namespace

double CFUnitChangeItem::ConvertValue(double /*value*/, int /*fromUnit*/, int /*toUnit*/) { return 0; }

void CFUnitChangeItem::SetUnitName(int unit, const CString& name) {
  // The lower bound also stops the `Default` enumerators, which are -1 and would become a huge
  // index in the cast.
  if (unit >= 0 && unit < std::ssize(names_)) names_[static_cast<std::size_t>(unit)] = name;
}

CString CFUnitChangeItem::GetUnitName(int unit) const {
  return unit >= 0 && unit < std::ssize(names_) ? names_[static_cast<std::size_t>(unit)] : CString();
}

void CFUnitChangeItem::SetUnit(int source, int target) {
  source_ = source;
  target_ = target;
}

double CFUnitChangeItem::Convert(double value, int from, int to) {
  if (from == kStoredUnit) from = source_;
  if (to == kStoredUnit) to = target_;
  // Placeholders must be resolved before this comparison. Equal units have to be caught here,
  // since the `ConvertValue` overrides return 0 for them.
  return from == to ? value : ConvertValue(value, from, to);
}

CString CFUnitChangeItem::ChangeData(double value, int decimals, int from, int to) {
  return Formatted("%s %s", CFChangeType::FAllChangeType(Convert(value, from, to), decimals), GetTargetName());
}

CFUnitTemp::CFUnitTemp() {
  SetUnitName(EUnitTemp_Celsius, DegreeSign() + 'C');
  SetUnitName(EUnitTemp_Fahrenheit, DegreeSign() + 'F');
}

double CFUnitTemp::ConvertValue(double value, int fromUnit, int toUnit) {
  // 100 degrees Celsius give 100 * 1.8 + 32 = 212.
  if (fromUnit == EUnitTemp_Celsius && toUnit == EUnitTemp_Fahrenheit) return value * 1.8 + 32;
  if (fromUnit == EUnitTemp_Fahrenheit && toUnit == EUnitTemp_Celsius) return (value - 32) / 1.8;
  return 0;
}

CFUnitSpeed::CFUnitSpeed() {
  SetUnitName(EUnitSpeed_Kmh, "KM/H");
  SetUnitName(EUnitSpeed_Mph, "MPH");
}

double CFUnitSpeed::ConvertValue(double value, int fromUnit, int toUnit) {
  // Both directions share this factor, so a round trip returns the starting value apart from
  // rounding; 100 km/h are about 62.15 mph.
  constexpr double kKilometresPerMile = 1.609;
  if (fromUnit == EUnitSpeed_Kmh && toUnit == EUnitSpeed_Mph) return value / kKilometresPerMile;
  if (fromUnit == EUnitSpeed_Mph && toUnit == EUnitSpeed_Kmh) return value * kKilometresPerMile;
  return 0;
}

CFUnitLength::CFUnitLength() {
  SetUnitName(EUnitLength_Metre, "M");
  SetUnitName(EUnitLength_Kilometre, "Km");
  SetUnitName(EUnitLength_Mile, "Mile");
}

double CFUnitLength::ConvertValue(double value, int fromUnit, int toUnit) {
  // The factors are not exact inverses of each other; figures that users have already seen depend on these digits.
  constexpr std::array<std::array<double, 3>, 3> kFactors = {{
      {0, 0.001, 0.000621},
      {1000, 0, 0.621},
      {1609.344, 1.609344, 0},
  }};
  // A negative unit becomes a huge number here, so the single upper bound below rejects it too.
  const auto from = static_cast<std::size_t>(fromUnit);
  const auto to = static_cast<std::size_t>(toUnit);
  // The row is the source and the column the target: 5 kilometres to miles is 5 * 0.621 = 3.105.
  return from < kFactors.size() && to < kFactors.size() && from != to ? value * kFactors[from][to] : 0;
}

// `EUnitTemp_Default` equals `kStoredUnit`. Stored as the target it would have no name and nothing
// to resolve to, so a real unit takes its place.
void CFUnitChange::SetUnitTarget(EUnitTemp unit) {
  a_UnitTemp.SetUnitTarget(unit == EUnitTemp_Default ? EUnitTemp_Celsius : unit);
}

void CFUnitChange::SetUnitTarget(EUnitSpeed unit) {
  a_UnitSpeed.SetUnitTarget(unit == EUnitSpeed_Default ? EUnitSpeed_Kmh : unit);
}

void CFUnitChange::SetUnitTarget(EUnitLength unit) {
  a_UnitLength.SetUnitTarget(unit == EUnitLength_Default ? EUnitLength_Kilometre : unit);
}

CString CFUnitChange::ChangeDataTemp(double value, int decimals, int from, int to) {
  return a_UnitTemp.ChangeData(value, decimals, from, to);
}

CString CFUnitChange::ChangeDataSpeed(double value, int decimals, int from, int to) {
  return a_UnitSpeed.ChangeData(value, decimals, from, to);
}

CString CFUnitChange::ChangeDataLength(double value, int decimals, int from, int to) {
  return a_UnitLength.ChangeData(value, decimals, from, to);
}

}  // namespace dqv
