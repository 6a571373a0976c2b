/*
 * Checks that a quoted value comes back whole and does not spill into the next entry, then
 * resolves the input as a data link.
 */
#include "dqv/platform/ado/comerror.h"
#include "dqv/platform/ado/internal/connectionstring.h"
#include "dqv/platform/ado/internal/datasource.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  // c_str() ends the value at the first NUL.
  const CString value = std::string(input).c_str();
  const ado::ConnectionString built("a=" + ado::QuoteConnectionValue(value) + ";b=2");
  Check(built.Entries().size() == 2 && built.Value({"a"}) == value);
  try {
    ado::ResolveDataSource(ado::ReadDataLink(input));
  } catch (const _com_error&) {
  }
}
