/*
 * Converts between text and the OLE `DATE` number, whose whole part counts days from 1899-12-30
 * and whose fraction is the time of day. Parsing works on a `string_view` that small helpers
 * shorten from the front, so the order of their calls is the grammar: day, separator, time,
 * fraction, zone. Printing first rounds the fraction to whole microseconds and then splits it with
 * integer arithmetic.
 */
#include "dqv/platform/ado/internal/datetext.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "dqv/platform/ado/comerror.h"

namespace dqv::ado {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
constexpr long kMicrosecondsPerSecond = 1'000'000;
constexpr long kMicrosecondsPerDay = 86'400 * kMicrosecondsPerSecond;
constexpr int kFractionDigits = 6;

bool Skip(std::string_view& text, std::string_view anyOf) {
  if (text.empty() || anyOf.find(text[0]) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

bool StartsWithDigit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

/// -1 when there is no digit.
int TakeNumber(std::string_view& text, int mostDigits) {
  if (!StartsWithDigit(text)) return -1;
  int number = 0;
  for (; mostDigits > 0 && StartsWithDigit(text); --mostDigits, text.remove_prefix(1)) {
    number = number * 10 + text[0] - '0';
  }
  return number;
}

std::optional<long> TakeDay(std::string_view& text) {
  int year = TakeNumber(text, 4);
  int month = Skip(text, "-/") ? TakeNumber(text, 2) : -1;
  int day = Skip(text, "-/") ? TakeNumber(text, 4) : -1;
  // A first number up to 12 is a month: for 3/5/2024 the exchanges rotate year 3, month 5, day
  // 2024 into 2024, 3, 5. A missing part is -1 and fails the next check.
  if (year <= 12) year = std::exchange(day, std::exchange(month, year));
  // Days above 31 must go before chrono sees them, as its day type need not hold numbers above
  // 255. `ok` then rejects dates such as 30 February.
  if (year < 100 || month < 1 || day < 1 || day > 31) return std::nullopt;
  const chrono::year_month_day date = chrono::year(year) / month / day;
  return date.ok() ? std::optional((chrono::sys_days(date) - kDayZero).count()) : std::nullopt;
}

long TakeFraction(std::string_view& text) {
  long microseconds = 0;
  // Missing digits count as zeros, so .5 gives 500000. Digits past the sixth are dropped without
  // rounding.
  for (int digit = 0; digit < kFractionDigits; ++digit) {
    microseconds = microseconds * 10 + std::max(TakeNumber(text, 1), 0);
  }
  while (StartsWithDigit(text)) text.remove_prefix(1);
  return microseconds;
}

std::optional<long> ParseTimeOfDay(std::string_view text) {
  const int hour = TakeNumber(text, 2);
  const int minute = Skip(text, ":") ? TakeNumber(text, 2) : -1;
  const int second = Skip(text, ":") ? TakeNumber(text, 2) : 0;
  const long fraction = Skip(text, ".") ? TakeFraction(text) : 0;
  // The zone is checked for its characters but not applied: 12:00+02:00 reads as 12:00.
  const bool endsInZone = Skip(text, "Z+-") && text.find_first_not_of("0123456789:") == std::string_view::npos;
  if (std::min({hour, minute, second}) < 0 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  if (!text.empty() && !endsInZone) return std::nullopt;
  return ((hour * 60 + minute) * 60 + second) * kMicrosecondsPerSecond + fraction;
}

// Writes the zeros first and then fills them from the right, so `number` must not be negative or
// need more than `digits` places.
void AppendDigits(std::string& out, char before, long number, int digits) {
  if (before != '\0') out += before;
  out.append(digits, '0');
  for (auto digit = out.rbegin(); number > 0; ++digit, number /= 10) *digit = static_cast<char>('0' + number % 10);
}

}  // namespace

std::optional<DATE> ParseDate(std::string_view text) {
  // A colon among the first three characters, as in 7:08, means a time alone, which falls on day
  // 0.
  const bool isTimeOnly = text.substr(0, 3).find(':') != std::string_view::npos;
  const std::optional<long> day = isTimeOnly ? 0 : TakeDay(text);
  if (!day || (!isTimeOnly && !text.empty() && !Skip(text, " T"))) return std::nullopt;
  const std::optional<long> time = text.empty() ? 0 : ParseTimeOfDay(text);
  if (!time) return std::nullopt;
  // Far from day 0 a number is too coarse for microseconds, and must not be rounded into the next day.
  const auto days = static_cast<double>(std::abs(*day));
  const double date = std::min(days + static_cast<double>(*time) / kMicrosecondsPerDay, std::nextafter(days + 1, 0));
  // The sign covers the time too: 06:00 on 1899-12-29 is -1.25, not -0.75.
  return *day < 0 ? -date : date;
}

bool HoldsMicroseconds(DATE date) {
  // Beyond 2^16 days the number's own error would show in the microseconds.
  return std::abs(std::trunc(date)) < 65'536;
}

std::string PrintDate(DATE date) {
  constexpr double kDayBeforeYear100 = -657'435;
  constexpr double kFirstDayOfYear10000 = 2'958'466;
  // The negated form also rejects NaN, for which both comparisons are false.
  if (!(date > kDayBeforeYear100 && date < kFirstDayOfYear10000)) {
    throw _com_error(adErrDataConversion, "The date is out of range.");
  }
  double days = 0;
  const double fraction = std::abs(std::modf(date, &days));
  const long step = HoldsMicroseconds(date) ? 1 : 100;
  const long rounded = std::lround(fraction * kMicrosecondsPerDay / static_cast<double>(step)) * step;
  // Rounding up must not yield 24:00:00, so the last step of the day is the limit.
  const long time = std::min(rounded, kMicrosecondsPerDay - step);
  const long second = time / kMicrosecondsPerSecond;
  const chrono::year_month_day day(kDayZero + chrono::days(static_cast<long>(days)));

  std::string text;
  AppendDigits(text, '\0', static_cast<int>(day.year()), 4);
  AppendDigits(text, '-', static_cast<unsigned>(day.month()), 2);
  AppendDigits(text, '-', static_cast<unsigned>(day.day()), 2);
  AppendDigits(text, ' ', second / 3600, 2);
  AppendDigits(text, ':', second / 60 % 60, 2);
  AppendDigits(text, ':', second % 60, 2);
  if (time % kMicrosecondsPerSecond != 0) {
    AppendDigits(text, '.', time % kMicrosecondsPerSecond, kFractionDigits);
    if (text.ends_with("000")) text.resize(text.size() - 3);
  }
  return text;
}

}  // namespace dqv::ado
