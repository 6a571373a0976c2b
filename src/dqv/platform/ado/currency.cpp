#include "dqv/platform/ado/currency.h"

#include <cstdlib>

namespace dqv {

COleCurrency::COleCurrency(long units, long fraction) {
  if (__builtin_mul_overflow(units, kScale, &scaled_) || __builtin_add_overflow(scaled_, fraction, &scaled_)) {
    scaled_ = 0;
    status_ = invalid;
  }
}

CString COleCurrency::Format() const {
  if (status_ != valid) return status_ == null ? "" : "Invalid Currency.";
  std::string text =
      FormatText("%s%d.%04d", {scaled_ < 0 ? "-" : "", std::abs(scaled_ / kScale), std::abs(scaled_ % kScale)});
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace dqv
