/*
 * Runs five importers over one store, so that each meets the records of those before it.
 */
#include "dqv/web/internal/platformreply.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  CQvDataInfo store;
  const auto count = [&] {
    return store.m_dataGroup.GetCount() + store.m_dataCar.GetCount() + store.m_dataDevice.GetCount();
  };
  for (const auto read : {ImportGroupTable, ImportCarTable, ImportRecorderTable, ImportGroup, ImportVehicle}) {
    const long before = count();
    // A refused reply must leave the counts as they were.
    Check(read(input, store) || count() == before);
    const long after = count();
    read(input, store);
    // The same reply read twice must not add its records twice.
    Check(count() == after);
  }
  CString token;
  Check(ReadToken(input, token) != token.IsEmpty());
}
