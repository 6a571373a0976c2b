#pragma once

#include <array>

#include "dqv/platform/base/cstring.h"

namespace dqv {

enum EUnitTemp : int { EUnitTemp_Default = -1, EUnitTemp_Celsius, EUnitTemp_Fahrenheit };
enum EUnitSpeed : int { EUnitSpeed_Default = -1, EUnitSpeed_Kmh, EUnitSpeed_Mph };
enum EUnitLength : int { EUnitLength_Default = -1, EUnitLength_Metre, EUnitLength_Kilometre, EUnitLength_Mile };

/// One quantity: the names of its units, the unit in which values arrive and the unit in which they are shown.
class DQV_API CFUnitChangeItem {
 public:
  /// As `from` it stands for the source unit, as `to` for the target unit.
  static constexpr int kStoredUnit = -1;

  virtual void SetUnitTarget(int unit) { target_ = unit; }
  /// Between two different units; 0 for a pair that the quantity does not have.
  virtual double ConvertValue(double value, int fromUnit, int toUnit);
  virtual ~CFUnitChangeItem() = default;

  /// A unit outside 0 to 4 has no name and takes none.
  void SetUnitName(int unit, const CString& name);
  CString GetUnitName(int unit) const;
  CString GetTargetName() const { return GetUnitName(target_); }

  void SetUnit(int source, int target);
  void SetUnitSource(int source) { source_ = source; }
  int GetTarget() const { return target_; }

  double Convert(double value, int from, int to);
  /// The converted number, a blank and the name of the target unit, even when `to` names another.
  CString ChangeData(double value, int decimals, int from, int to);

 private:
  std::array<CString, 5> names_;
  int source_ = 0;
  int target_ = 0;
};

class DQV_API CFUnitTemp : public CFUnitChangeItem {
 public:
  /// Spells the degree sign for the default language of that moment.
  CFUnitTemp();
  double ConvertValue(double value, int fromUnit, int toUnit) override;
};

class DQV_API CFUnitSpeed : public CFUnitChangeItem {
 public:
  CFUnitSpeed();
  double ConvertValue(double value, int fromUnit, int toUnit) override;
};

class DQV_API CFUnitLength : public CFUnitChangeItem {
 public:
  CFUnitLength();
  double ConvertValue(double value, int fromUnit, int toUnit) override;
};

/// The display units of the process. There is no lock: use them on the client's thread.
class DQV_API CFUnitChange {
 public:
  static void SetUnit(EUnitTemp source, EUnitTemp target) { a_UnitTemp.SetUnit(source, target); }
  static void SetUnit(EUnitSpeed source, EUnitSpeed target) { a_UnitSpeed.SetUnit(source, target); }
  static void SetUnitSource(EUnitTemp unit) { a_UnitTemp.SetUnitSource(unit); }
  static void SetUnitSource(EUnitSpeed unit) { a_UnitSpeed.SetUnitSource(unit); }

  /// The defaults are Celsius, kilometres per hour and kilometres.
  static void SetUnitTarget(EUnitTemp unit);
  static void SetUnitTarget(EUnitSpeed unit);
  static void SetUnitTarget(EUnitLength unit);

  static EUnitTemp GetTargetTemp() { return static_cast<EUnitTemp>(a_UnitTemp.GetTarget()); }
  static EUnitSpeed GetTargetSpeed() { return static_cast<EUnitSpeed>(a_UnitSpeed.GetTarget()); }
  static EUnitLength GetTargetLength() { return static_cast<EUnitLength>(a_UnitLength.GetTarget()); }

  static CString GetUnitTemp() { return a_UnitTemp.GetTargetName(); }
  static CString GetUnitSpeed() { return a_UnitSpeed.GetTargetName(); }
  static CString GetUnitLength() { return a_UnitLength.GetTargetName(); }

  static CString GetUnitName(EUnitTemp unit) { return a_UnitTemp.GetUnitName(unit); }
  static CString GetUnitName(EUnitSpeed unit) { return a_UnitSpeed.GetUnitName(unit); }
  static CString GetUnitName(EUnitLength unit) { return a_UnitLength.GetUnitName(unit); }

  static void SetUnitName(EUnitTemp unit, const CString& name) { a_UnitTemp.SetUnitName(unit, name); }
  static void SetUnitName(EUnitSpeed unit, const CString& name) { a_UnitSpeed.SetUnitName(unit, name); }
  static void SetUnitName(EUnitLength unit, const CString& name) { a_UnitLength.SetUnitName(unit, name); }

  static double ChangeDataTempDouble(double value, int from, int to) { return a_UnitTemp.Convert(value, from, to); }
  static double ChangeDataSpeedDouble(double value, int from, int to) { return a_UnitSpeed.Convert(value, from, to); }
  static double ChangeDataLengthDouble(double value, int from, int to) { return a_UnitLength.Convert(value, from, to); }

  static CString ChangeDataTemp(double value, int decimals, int from, int to);
  static CString ChangeDataSpeed(double value, int decimals, int from, int to);
  static CString ChangeDataLength(double value, int decimals, int from, int to);

  static CFUnitTemp a_UnitTemp;
  static CFUnitSpeed a_UnitSpeed;
  static CFUnitLength a_UnitLength;
};

}  // namespace dqv
