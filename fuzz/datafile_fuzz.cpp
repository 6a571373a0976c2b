/*
 * Loads the input as the data file and checks that the recorders' keys survive a save and a
 * reload.
 */
#include "fuzz.h"
#include "support/scratchstore.h"

void dqv::Fuzz(std::string_view input) {
  const test::ScratchStore scratch;
  scratch.Write("config/secret.key", std::string(32, 'k'));
  scratch.Write("config/data.xml", input);
  CQvDataInfo& store = *CQvDataInfo::GetData();
  store.ReadData();
  store.LoadUserPerssion();
  const std::vector<CString> recorders = store.m_dataDevice.GetKeys();

  store.WriteData();
  // Emptied, so that the recorders can come back only from the file.
  test::ScratchStore::Empty();
  store.ReadData();
  Check(store.m_dataDevice.GetKeys() == recorders);
}
