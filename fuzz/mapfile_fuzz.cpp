/*
 * Checks that a map file written from the input's contents gives the same result when it is read
 * again.
 */
#include "fuzz.h"
#include "support/scratchstore.h"

void dqv::Fuzz(std::string_view input) {
  const test::ScratchStore scratch;
  const CString path = scratch.Write("Map2.xml", input);
  CQvDataInfo store;
  const int hasLayers = CDataMap2Manager::ReadFile(path, &store);
  Check(CDataMap2Manager::WriteFile(path, &store) && CDataMap2Manager::ReadFile(path, &store) == hasLayers);
}
