#include "dqv/db/fdatabaseado.h"

#include "dqv/platform/base/internal/text.h"

namespace dqv {

// NOLINTNEXTLINE(performance-unnecessary-value-param): clients override this signature.
BOOL CFDatabaseAdo::ConnectDB(CString path, CString /*unused*/, CString password) {
  if (m_bConnected) return TRUE;
  if (!m_adoConnection.ConnectAccess(path + ';', password, adConnectUnspecified)) return FALSE;
  m_bConnected = TRUE;
  m_adoRecordSet.SetAdoConnection(&m_adoConnection);
  return TRUE;
}

void CFDatabaseAdo::CloseDB() {
  if (!m_bConnected) return;
  m_adoConnection.Close();
  m_bConnected = FALSE;
}

CString CFDatabaseAdo::COleDateTimeToString(const COleDateTime& time) {
  return Formatted("%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                   time.GetMinute(), time.GetSecond());
}

COleDateTime CFDatabaseAdo::StringToCOleDateTime(const CString& text) {
  // A part that the text is too short for is 0, and is not taken from the part before it.
  const auto pairAt = [&](int first) { return ToInt(text.Mid(first, 2)); };
  return {ToInt(text.Left(4)), pairAt(5), pairAt(8), pairAt(11), pairAt(14), pairAt(17)};
}

}  // namespace dqv
