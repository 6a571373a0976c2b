/*
 * Reads values from an arbitrary INI file, then checks that a key can be written, read and removed
 * with its section.
 */
#include "dqv/core/finifile.h"
#include "dqv/core/finifilemem.h"
#include "fuzz.h"

void dqv::Fuzz(std::string_view input) {
  static const test::ScratchFolder scratch;
  CFIniFile ini(scratch.Write("fuzz.ini", input));
  CFIniFileMem().Load(ini.GetPathName());
  ini.GetDataColor("s", "k", 0);
  ini.GetDataCRect("s", "k", {});

  Check(ini.SetData("s", "k", "written") && ini.GetDataString("s", "k", "") == "written");
  // The default comes back only if the key is really gone.
  Check(ini.DelSession("s") && ini.GetDataString("s", "k", "gone") == "gone");
}
