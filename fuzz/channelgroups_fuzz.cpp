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
  // Two keys that differ only in outer blanks become one, but no text may add a record or lose a whole section.
  const auto isKept = [](long before, long after) { return after <= before && (after > 0) == (before > 0); };
  Check(isKept(groups.GetCount(), groupsAgain.GetCount()) && isKept(patrols.GetCount(), patrolsAgain.GetCount()));
}
