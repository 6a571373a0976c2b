#include "dqv/model/datachannelgroup.h"
#include "dqv/model/datapatrol.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchFolder scratch;
  const CString path = scratch.Write("in.ini", input);
  CDataChannelGroup groups;
  groups.ReadFile(path);
  CDataPatrol patrols;
  patrols.Read(path);

  const CString copy = scratch.Write("out.ini", "");
  groups.WriteFile(copy);
  patrols.Write(copy);
  CDataChannelGroup groupsAgain;
  groupsAgain.ReadFile(copy);
  CDataPatrol patrolsAgain;
  patrolsAgain.Read(copy);
  Check(groupsAgain.GetKeys() == groups.GetKeys() && patrolsAgain.GetKeys() == patrols.GetKeys());
}
