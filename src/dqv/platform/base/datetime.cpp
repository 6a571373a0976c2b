#include "dqv/platform/base/datetime.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "dqv/platform/base/internal/classiclocale.h"

namespace dqv {
namespace {

namespace chrono = std::chrono;
using Moment = chrono::sys_seconds;

constexpr double kSecondsPerDay = 86400;
constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
constexpr chrono::sys_days kFirstDay = chrono::year(100) / 1 / 1;
constexpr chrono::sys_days kEndDay = chrono::year(10000) / 1 / 1;

bool IsInRange(Moment moment) { return moment >= kFirstDay && moment < kEndDay; }

std::optional<Moment> ToMoment(const COleDateTime& time) {
  constexpr double kFarOutside = 1e7;
  if (time.m_status != COleDateTime::valid || !(std::abs(time.m_dt) < kFarOutside)) return std::nullopt;
  double day = 0;
  const double fraction = std::abs(std::modf(time.m_dt, &day));
  const Moment moment =
      kDayZero + chrono::days(static_cast<long>(day)) + chrono::seconds(std::lround(fraction * kSecondsPerDay));
  return IsInRange(moment) ? std::optional(moment) : std::nullopt;
}

COleDateTime FromMoment(Moment moment) {
  COleDateTime time;
  if (!IsInRange(moment)) {
    time.m_status = COleDateTime::invalid;
    return time;
  }
  const auto midnight = chrono::floor<chrono::days>(moment);
  const auto day = static_cast<double>((midnight - kDayZero).count());
  const double fraction = static_cast<double>((moment - midnight).count()) / kSecondsPerDay;
  time.m_dt = day < 0 ? day - fraction : day + fraction;
  return time;
}

std::tm ToFields(Moment moment) {
  const auto midnight = chrono::floor<chrono::days>(moment);
  const chrono::year_month_day date(midnight);
  const auto second = static_cast<int>((moment - midnight).count());
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_wday = static_cast<int>(chrono::weekday(midnight).c_encoding());
  fields.tm_yday = static_cast<int>((midnight - chrono::sys_days(date.year() / 1 / 1)).count());
  fields.tm_hour = second / 3600;
  fields.tm_min = second / 60 % 60;
  fields.tm_sec = second % 60;
  fields.tm_zone = "";
  return fields;
}

int Field(const COleDateTime& time, int std::tm::*field, int offset = 0) {
  const std::optional<Moment> moment = ToMoment(time);
  return moment ? ToFields(*moment).*field + offset : COleDateTime::error;
}

bool IsBetween(int value, int first, int last) { return value >= first && value <= last; }

}  // namespace

COleDateTime::COleDateTime(DATE date) : m_dt(date) {
  if (!ToMoment(*this)) m_status = invalid;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() { return CTime::GetCurrentTime().ToLocal(); }

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  m_dt = 0;
  m_status = invalid;
  if (IsBetween(year, 100, 9999) && IsBetween(month, 1, 12) && IsBetween(day, 1, 31) && IsBetween(hour, 0, 23) &&
      IsBetween(minute, 0, 59) && IsBetween(second, 0, 59)) {
    const chrono::year_month_day date = chrono::year(year) / month / day;
    if (date.ok()) *this = FromMoment(chrono::sys_days(date) + chrono::seconds((hour * 60 + minute) * 60 + second));
  }
  return m_status;
}

int COleDateTime::GetYear() const { return Field(*this, &std::tm::tm_year, 1900); }
int COleDateTime::GetMonth() const { return Field(*this, &std::tm::tm_mon, 1); }
int COleDateTime::GetDay() const { return Field(*this, &std::tm::tm_mday); }
int COleDateTime::GetHour() const { return Field(*this, &std::tm::tm_hour); }
int COleDateTime::GetMinute() const { return Field(*this, &std::tm::tm_min); }
int COleDateTime::GetSecond() const { return Field(*this, &std::tm::tm_sec); }
int COleDateTime::GetDayOfWeek() const { return Field(*this, &std::tm::tm_wday, 1); }

CString COleDateTime::Format(const char* format) const {
  if (m_status == null || format == nullptr) return {};
  const std::optional<Moment> moment = ToMoment(*this);
  if (!moment) return "Invalid DateTime.";
  const std::tm fields = ToFields(*moment);
  constexpr std::size_t kLongestCode = 32;
  std::string text(std::string_view(format).size() * kLongestCode + 1, '\0');
  text.resize(strftime_l(text.data(), text.size(), format, &fields, ClassicLocale()));
  return std::string_view(text);
}

COleDateTime COleDateTime::operator+(COleDateTimeSpan span) const {
  const std::optional<Moment> moment = ToMoment(*this);
  return moment ? FromMoment(*moment + chrono::seconds(std::lround(span.GetTotalSeconds()))) : *this;
}

COleDateTime COleDateTime::operator-(COleDateTimeSpan span) const {
  const std::optional<Moment> moment = ToMoment(*this);
  return moment ? FromMoment(*moment - chrono::seconds(std::lround(span.GetTotalSeconds()))) : *this;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& earlier) const {
  const std::optional<Moment> to = ToMoment(*this);
  const std::optional<Moment> from = ToMoment(earlier);
  if (!to || !from) return {};
  const auto days = chrono::floor<chrono::days>(*to - *from);
  return {days.count(), 0, 0, static_cast<int>((*to - *from - days).count())};
}

bool COleDateTime::operator==(const COleDateTime& other) const {
  return (m_status == null && other.m_status == null) || std::is_eq(*this <=> other);
}

std::partial_ordering COleDateTime::operator<=>(const COleDateTime& other) const {
  const std::optional<Moment> a = ToMoment(*this);
  const std::optional<Moment> b = ToMoment(other);
  if (!a || !b) return std::partial_ordering::unordered;
  return *a <=> *b;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  time_ = std::mktime(&fields);
}

CTime CTime::GetCurrentTime() { return chrono::system_clock::to_time_t(chrono::system_clock::now()); }

COleDateTime CTime::ToLocal() const {
  std::tm local{};
  if (localtime_r(&time_, &local) == nullptr) return FromMoment(kEndDay);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

DWORD GetTickCount() {
  const auto sinceStart = chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(chrono::duration_cast<chrono::milliseconds>(sinceStart).count());
}

}  // namespace dqv
