#pragma once

#include "dqv/core/stringsplit.h"

namespace dqv {

class CQvDataInfo;

/// The frame of a client's text commands, such as "cmdType,cmdPower;Restart,1": it checks the right, has the derived
/// class do the work, and then has it log. A flag is set by exactly "1", and a missing column is empty.
///
///   cmdType      for `CommandEx` alone
///   cmdPower     flag: ask `HavePower` first
///   cmdPowerTip  flag: show a refusal in a message box
///   cmdLogWirte  flag: call `WriteLog`
///   cmdLogshow   flag: call `ShowLog`
///   cmdLogInfo   the log text, which `CommandEx` may change
class DQV_API CMessageCmd {
 public:
  CMessageCmd() = default;
  CMessageCmd(const CMessageCmd&) = default;
  CMessageCmd& operator=(const CMessageCmd&) = default;

  /// The store is not owned; it is kept for derived classes.
  void Init(CQvDataInfo* store) { store_ = store; }

 protected:
  virtual int HavePower() { return FALSE; }

 public:
  /// FALSE only for a refusal: the results of the three operations below do not count.
  virtual int Command(CString text);
  virtual int CommandEx(CStringSplit* command, CString& logText);
  virtual int WriteLog(CStringSplit* command, CString logText);
  virtual int ShowLog(CStringSplit* command, CString logText);
  virtual ~CMessageCmd() = default;

 protected:
  CQvDataInfo* store_ = nullptr;
};

}  // namespace dqv
