#pragma once

#include "dqv/blackbox/blackboxdata.h"

namespace dqv {

/// A black-box day that answers in the display units of `CFUnitChange`, as they are at the moment of each query. The
/// statistics stay in the logged units.
class DQV_API CBlackBoxDataUint : public CBlackBoxData {
 public:
  /// A value without a known unit is not converted.
  double ChangeUnit(double value, EBlackBoxUnit unit) override;

  /// Takes the name of the display unit for each quantity that section [Unit] of the settings has a key for.
  void BlackDataAfterInitUnit();
  /// The caption of a column: that name, or else the unit in which the column begins. Empty without values or a unit.
  CString GetUnitName(int column) const;
  CString GetUnitName(const CString& name) const { return GetUnitName(GetIdByName(name)); }

 protected:
  CString m_strUnitName[3];  ///< Speed, temperature and length.
};

}  // namespace dqv
