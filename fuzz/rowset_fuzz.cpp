/*
 * Loads the input as a saved record set, reads its fields and checks that a save and a reload keep
 * the number of records.
 */
#include "dqv/db/adorecordset.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchFolder scratch;
  CAdoRecordSet records;
  if (!records.Load(scratch.Write("in.xml", input))) return;
  const long count = records.GetRecordCount();
  CString text;
  for (long field = 0; field < records.GetFieldsCount(); ++field) records.GetCollect(field, text);
  Check(records.Save(scratch.Path("out.xml")) && records.Load(scratch.Path("out.xml")));
  Check(records.GetRecordCount() == count);
}
