#include "dqv/core/fchangetype.h"

#include <cmath>
#include <cstdlib>

#include "dqv/platform/base/internal/text.h"

namespace dqv {

CString CFChangeType::FAllChangeType(int value) { return Formatted("%d", value); }

CString CFChangeType::FAllChangeType(long value) { return Formatted("%ld", value); }

CString CFChangeType::FAllChangeType(double value, int decimals) {
  if (decimals == 0) value = std::trunc(value) + 0.0;  // The addition turns -0 into 0.
  return Formatted("%.*f", decimals, value);
}

CString CFChangeType::FAllChangeType(float value, int decimals) { return FAllChangeType(double{value}, decimals); }

CString CFChangeType::FAllChangeType(CTime time) { return time.ToLocal().Format("%04Y-%m-%d %H:%M:%S"); }

CString CFChangeType::FAllChangeType(CRect rect) {
  return Formatted("%d,%d,%d,%d", rect.left, rect.top, rect.Width(), rect.Height());
}

CString CFChangeType::FAllChangeType(COleDateTime time) { return time.Format(s_formatDayTime); }

CString CFChangeType::FAllChangeTypeDay(COleDateTime time) { return time.Format(s_formatDay); }

CString CFChangeType::FAllChangeTypeTime(COleDateTime time) { return time.Format(s_formatTime); }

CString CFChangeType::FAllChangeTypeMonth(COleDateTime time) { return time.Format(s_formatMonth); }

int CFChangeType::FAllChangeType_16sTo10i(const CString& text) {
  return static_cast<int>(std::strtoul(text, nullptr, 16));
}

DWORD CFChangeType::FAllChangeType_StringToColor(const CString& text) {
  return RGB(ToInt(FieldAt(text, ',', 0)), ToInt(FieldAt(text, ',', 1)), ToInt(FieldAt(text, ',', 2)));
}

void CFChangeType::SetTimeFormat(CString dayTime, CString day, CString time, CString month) {
  s_formatDayTime = std::move(dayTime);
  s_formatDay = std::move(day);
  s_formatTime = std::move(time);
  s_formatMonth = std::move(month);
}

}  // namespace dqv
