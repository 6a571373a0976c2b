/*
 * Checks that schemes saved, read and saved again give the same file. The first save is the
 * reference, since the input may be laid out differently.
 */
#include "dqv/model/datapatrolsmanager.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchFolder scratch;
  CDataPatrolsManager schemes;
  if (!schemes.ReadFile(scratch.Write("in.xml", input))) return;

  CDataPatrolsManager again;
  Check(schemes.WriteFile(scratch.Path("first.xml")) && again.ReadFile(scratch.Path("first.xml")));
  Check(again.WriteFile(scratch.Path("second.xml")) && scratch.Read("first.xml") == scratch.Read("second.xml"));
}
