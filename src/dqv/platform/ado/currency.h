#pragma once

#include <cstdint>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// An exact amount with four decimals.
class DQV_API COleCurrency {
 public:
  enum CurrencyStatus { valid = 0, invalid = 1, null = 2 };
  static constexpr std::int64_t kScale = 10'000;

  COleCurrency() = default;
  /// `fraction` counts ten-thousandths, and has the sign of `units`. Invalid when the amount is out of range.
  COleCurrency(long units, long fraction);
  static COleCurrency FromScaled(std::int64_t tenThousandths) { return {0, tenThousandths}; }
  bool operator==(const COleCurrency&) const = default;

  std::int64_t GetScaled() const { return scaled_; }
  CurrencyStatus GetStatus() const { return status_; }
  void SetStatus(CurrencyStatus status) { status_ = status; }

  /// Without grouping or trailing zeros, as in "-1234.5". Empty when null, "Invalid Currency." when invalid.
  CString Format() const;

 private:
  std::int64_t scaled_ = 0;
  CurrencyStatus status_ = valid;
};

}  // namespace dqv
