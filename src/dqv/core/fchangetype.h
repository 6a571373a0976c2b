#pragma once

#include "dqv/platform/base/datetime.h"
#include "dqv/platform/base/geometry.h"

namespace dqv {

/// Values as text and back.
class DQV_API CFChangeType {
 public:
  static CString FAllChangeType(int value);
  static CString FAllChangeType(long value);
  /// 0 decimals cuts the fraction off without rounding; a negative count gives six.
  static CString FAllChangeType(double value, int decimals);
  static CString FAllChangeType(float value, int decimals);
  /// Local time, always as "2024-01-31 23:59:59".
  static CString FAllChangeType(CTime time);
  /// "left,top,width,height"
  static CString FAllChangeType(CRect rect);

  /// These follow the four formats of the process.
  static CString FAllChangeType(COleDateTime time);
  static CString FAllChangeTypeDay(COleDateTime time);
  static CString FAllChangeTypeTime(COleDateTime time);
  static CString FAllChangeTypeMonth(COleDateTime time);

  /// The leading hexadecimal number, 0 when there is none.
  static int FAllChangeType_16sTo10i(const CString& text);
  /// From "red,green,blue"; a missing component is 0.
  static DWORD FAllChangeType_StringToColor(const CString& text);

  /// Takes `strftime` codes. There is no lock: set them before other threads format times.
  static void SetTimeFormat(CString dayTime, CString day, CString time, CString month);
  static CString GetTimeFormatDayTime() { return s_formatDayTime; }
  static CString GetTimeFormatDay() { return s_formatDay; }
  static CString GetTimeFormatTime() { return s_formatTime; }
  static CString GetTimeFormatMonth() { return s_formatMonth; }

  static CString s_formatTime;
  static CString s_formatDay;
  static CString s_formatDayTime;
  static CString s_formatMonth;
};

}  // namespace dqv
