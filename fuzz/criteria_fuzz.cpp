/*
 * Uses the input as search text, sort order, filter and SELECT text on a small table whose columns
 * hold mixed types and a NULL. The table is built and opened once, and each run works on its own
 * clone.
 */
#include "dqv/db/adorecordset.h"
#include "dqv/platform/ado/internal/selectshape.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchFolder scratch;
  static CAdoConnection db;
  static CAdoRecordSet table(&db);
  if (!db.IsOpen()) {
    Check(db.ConnectAccess(scratch.Write("fuzz.db", "")) &&
          db.Execute("CREATE TABLE t (n INTEGER, r DOUBLE, s TEXT, d DATETIME, m MONEY, b BOOLEAN, x BLOB)") &&
          db.Execute("INSERT INTO t VALUES (1, 0.5, 'bus', '2024-03-05', 2.5, 1, x'00'), (NULL, 'a', '', 1, 1, 0, 1)"));
    Check(table.Open("SELECT * FROM t"));
  }
  const CString text = input;
  CAdoRecordSet records;
  Check(table.Clone(records));
  const BOOL isFound = records.Find(text);
  records.SetSort(text);
  // Find and SetFilter must agree: text that finds a record may not filter out all of them.
  if (records.SetFilter(text) && isFound) Check(records.GetRecordCount() > 0);
  ado::ReadSelectShape(input);
}
