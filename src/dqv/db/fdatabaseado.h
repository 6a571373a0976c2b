#pragma once

#include "dqv/db/adorecordset.h"

namespace dqv {

/// A database file with one record set, for a client to use as it is or to derive from. Belongs to one thread.
class DQV_API CFDatabaseAdo {
 public:
  /// TRUE at once when it has connected before and `CloseDB` has not been called since. The second text is not used.
  virtual BOOL ConnectDB(CString path, CString unused, CString password);
  virtual void CloseDB();

  /// "2024-03-05 07:08:09"; every number is -1 for a time that is not valid.
  static CString COleDateTimeToString(const COleDateTime& time);
  /// Reads that form by position, whatever the separators are. A date alone is midnight.
  static COleDateTime StringToCOleDateTime(const CString& text);

  BOOL m_bConnected = FALSE;
  CAdoRecordSet m_adoRecordSet;
  CAdoConnection m_adoConnection;
};

}  // namespace dqv
