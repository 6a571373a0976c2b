#include "dqv/display/messagecmd.h"

#include "dqv/platform/ui/messagebox.h"

namespace dqv {

int CMessageCmd::Command(CString text) {
  CStringSplit command;
  command.Init(text);
  const auto isSet = [&](const char* column) { return command.GetRecordDataCString(0, column) == "1"; };
  if (isSet("cmdPower") && !HavePower()) {
    if (isSet("cmdPowerTip")) AfxMessageBox("没有权限 ..."_ansi);
    return FALSE;
  }

  // Read first, since CommandEx may change the table.
  const bool writesLog = isSet("cmdLogWirte");
  const bool showsLog = isSet("cmdLogshow");
  CString logText = command.GetRecordDataCString(0, "cmdLogInfo");
  CommandEx(&command, logText);
  if (writesLog) WriteLog(&command, logText);
  if (showsLog) ShowLog(&command, logText);
  return TRUE;
}

int CMessageCmd::CommandEx(CStringSplit* /*command*/, CString& /*logText*/) { return TRUE; }

int CMessageCmd::WriteLog(CStringSplit* /*command*/, CString /*logText*/) { return TRUE; }

int CMessageCmd::ShowLog(CStringSplit* /*command*/, CString /*logText*/) { return TRUE; }

}  // namespace dqv
