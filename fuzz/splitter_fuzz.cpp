/*
 * Reads cells of an arbitrary table as several types, then checks that an escaped field keeps its
 * separators to itself.
 */
#include "dqv/core/stringsplit.h"
#include "dqv/platform/base/internal/escape.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  CStringSplit table;
  table.Init(input);
  // Starts one row before the table and ends one row after it.
  for (int row = -1; row <= table.GetRowCount(); ++row) {
    table.GetData(row, 0, COleDateTime()).Format("%c");
    table.GetData(row, table.GetColoumName(1), 0);
    table.GetData(row, 2, 0.0);
  }

  table.Init("a,b;" + EscapeField(input, ",;") + ",end;");
  Check(UnescapeField(table.GetData(0, "a", "")) == CString(input) && table.GetData(0, "b", "") == "end");
}
