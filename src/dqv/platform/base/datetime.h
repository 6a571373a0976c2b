#pragma once

#include <compare>
#include <ctime>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Days since 30 December 1899. The fraction is the time of day, and counts forwards also when the day is negative.
using DATE = double;

class COleDateTimeSpan {
 public:
  COleDateTimeSpan() = default;
  COleDateTimeSpan(long days, int hours, int minutes, int seconds)
      : seconds_(((days * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  bool operator==(const COleDateTimeSpan&) const = default;

  double GetTotalSeconds() const { return static_cast<double>(seconds_); }

 private:
  long seconds_ = 0;
};

/// A wall-clock time without a zone, in the years 100 to 9999, read to the nearest second.
class DQV_API COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  /// Day 0 at midnight, and valid.
  COleDateTime() = default;
  /// Invalid when the number lies outside the years.
  COleDateTime(DATE date);
  /// Invalid when the six numbers name no time.
  COleDateTime(int year, int month, int day, int hour, int minute, int second);
  static COleDateTime GetCurrentTime();

  /// Returns the new status, so 0 for success.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }

  /// Each is -1 unless the time is valid.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  /// 1 is Sunday.
  int GetDayOfWeek() const;

  /// Takes `strftime` codes. A null time gives the empty text, an invalid one "Invalid DateTime.".
  CString Format(const char* format) const;

  /// A time that is not valid stays as it is, and is no distance from any other.
  COleDateTime operator+(COleDateTimeSpan span) const;
  COleDateTime operator-(COleDateTimeSpan span) const;
  COleDateTimeSpan operator-(const COleDateTime& earlier) const;

  /// Two null times are equal. Apart from that, every comparison with a time that is not valid is false, `!=` aside.
  bool operator==(const COleDateTime& other) const;
  std::partial_ordering operator<=>(const COleDateTime& other) const;

  DATE m_dt = 0;
  DateTimeStatus m_status = valid;
};

/// A moment as seconds since 1970, shown in the local time zone.
class DQV_API CTime {
 public:
  CTime() = default;
  CTime(std::time_t time) : time_(time) {}
  CTime(int year, int month, int day, int hour, int minute, int second);
  static CTime GetCurrentTime();

  COleDateTime ToLocal() const;

 private:
  std::time_t time_ = 0;
};

/// Milliseconds since the system started; wraps after 49.7 days, so only differences mean anything.
DQV_API DWORD GetTickCount();

}  // namespace dqv
