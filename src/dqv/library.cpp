// Every global of the library is defined here, because only within one file is the order of construction fixed. They
// are built from top to bottom at load and destroyed from bottom to top at unload. The data model is not among them:
// it is built on first use.

#include "dqv/core/constants.h"
#include "dqv/core/exceptionreport.h"
#include "dqv/core/fchangetype.h"
#include "dqv/core/funitchange.h"
#include "dqv/model/datadeviceinfo.h"
#include "dqv/platform/base/thread.h"
#include "dqv/platform/base/trace.h"
#include "dqv/store/schema.h"

namespace dqv {

const CString g_strCommandNames[18] = {
    "Null",
    "DvrVersion",
    "DvrShutdown",
    "DvrRestart",
    "DvrSleep",
    "DvrTalk",
    "DvrListen",
    "DvrBroadcast",
    "DvrNetCatImage",
    "DvrOpenVideoLiveView",
    "DvrCloseVideoLiveView",
    "DvrPlayback",
    "DvrClip",
    "DvrVideoCatchImage",
    "DvrPtz",
    "DvrConfig",
    "PcLogin",
    "PcExit",
};

const CString g_strAlarmTypeNames[24] = {
    "Null",          "Dvr_userDefine", "Dvr_exigencyb",   "Dvr_shake",       "Dvr_noSignal",   "Dvr_cover",
    "Dvr_openDoors", "Dvr_password",   "Dvr_startEngine", "Dvr_temperature", "Dvr_hardDiske",  "Dvr_inspect",
    "Dvr_violation", "Dvr_speed",      "Dvr_areaRangce",  "Dvr_openDoorr",   "Dvr_gpsMachine", "Dvr_accelerAtion",
    "Dvr_voltage",   "Dvr_fence",      "Dvr_move",        "Dvr_ipAddr",      "Dvr_rep",        "End",
};

const CString g_strDefaultAlarmLevelId = "@a_QvAlarmLevel_Default@";
const CString g_strGroupAutoId = "@GroupAuto@";
const CString g_strPatrolSection = "Patrol";

IDataDeviceInfoMsg CDataDeviceInfo::s_defaultNaming;

namespace {

const CExceptionReport crashReporter;

}  // namespace

CString CFChangeType::s_formatTime = "%H:%M:%S";
CString CFChangeType::s_formatDay = "%Y-%m-%d";
CString CFChangeType::s_formatDayTime = "%Y-%m-%d %H:%M:%S";
CString CFChangeType::s_formatMonth = "%Y-%m";

CFUnitTemp CFUnitChange::a_UnitTemp;
CFUnitSpeed CFUnitChange::a_UnitSpeed;
CFUnitLength CFUnitChange::a_UnitLength;

// The first of these creates the local class library, which opens the framework module.
DQV_DEFINE_CLASS_OBJECT(WS_ddddddddddddddddd);
DQV_DEFINE_CLASS_OBJECT(WC_ddddddddddddddddd);
DQV_DEFINE_CLASS_OBJECT(WSDataGroupInfo);
DQV_DEFINE_CLASS_OBJECT(WCDataGroupInfo);
DQV_DEFINE_CLASS_OBJECT(WSDataCarInfo);
DQV_DEFINE_CLASS_OBJECT(WCDataCarInfo);
DQV_DEFINE_CLASS_OBJECT(WSDataDeviceInfo);
DQV_DEFINE_CLASS_OBJECT(WCDataDeviceInfo);
DQV_DEFINE_CLASS_OBJECT(WSDataFileDvrGroup);
DQV_DEFINE_CLASS_OBJECT(WCDataFileDvrGroup);
DQV_DEFINE_CLASS_OBJECT(WSDataFileDvrGroupItem);
DQV_DEFINE_CLASS_OBJECT(WCDataFileDvrGroupItem);
DQV_DEFINE_CLASS_OBJECT(WSDataUserItem);
DQV_DEFINE_CLASS_OBJECT(WCDataUserItem);
DQV_DEFINE_CLASS_OBJECT(WSDataChannelInfo);
DQV_DEFINE_CLASS_OBJECT(WCDataChannelInfo);
DQV_DEFINE_CLASS_OBJECT(WSDataChannelGroup);
DQV_DEFINE_CLASS_OBJECT(WCDataChannelGroup);
DQV_DEFINE_CLASS_OBJECT(WQvData);

namespace {

/// Stands last, so its two lines bracket the time in which every global exists.
struct EntryPoint {
  EntryPoint() { DebugTrace("DQvPublicData.DLL 正在初始化!\n"_ansi); }
  ~EntryPoint() {
    // A recorder's worker that its manager stopped waiting for, or a wait runner, may still be in our code.
    constexpr std::chrono::seconds kPatience(3);
    AwaitThreadsRunningOn(kPatience);
    DebugTrace("DQvPublicData.DLL 正在终止!\n"_ansi);
  }
};

const EntryPoint entryPoint;

}  // namespace
}  // namespace dqv
