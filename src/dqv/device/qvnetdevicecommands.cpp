#include "dqv/core/fsystemapi.h"
#include "dqv/device/qvnetdevice.h"
#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

int Traced(const CString& command, int result) {
  CFSystemApi::Trace("\nQv_CQvNetDevice: %s = %d ", command, result);
  return result;
}

int GetConfig(DWORD* handle, int type, const CString& text, const CString& command) {
  return handle != nullptr ? Traced(command, DeviceOf(handle)->GetConfig(type, 0, text, 0, nullptr)) : 0;
}

int SetConfig(DWORD* handle, int type, const CString& text, int length, const CString& command) {
  return handle != nullptr ? Traced(command, DeviceOf(handle)->SetConfig(type, 0, text, length)) : 0;
}

int Control(CNetDevice* device, int code, const char* command, const CString& id) {
  const int result = device != nullptr ? device->ControlDevice(code, 0, 0) : 0;
  CFSystemApi::Trace("\n Qv_CQvNetDevice %s id= %s ; res = %d ", command, id, result);
  return result;
}

}  // namespace

int CQvNetDevice::GetCmd_ConfigFileOcx(DWORD* handle, const CString& text) {
  return GetConfig(handle, DCFG_DEVICE, text, "DCFG_DEVICE ocx获取"_ansi);
}

int CQvNetDevice::GetCmd_ConfigFile1(DWORD* handle, const CString& text) {
  return GetConfig(handle, DCFG_ALL, text, "DCFG_ALL参数配置获取"_ansi);
}

int CQvNetDevice::SetCmd_ConfigFileOcx(DWORD* handle, const CString& text) {
  return SetConfig(handle, DCFG_DEVICE, text, text.GetLength(), "DCFG_DEVICE ocx设置"_ansi);
}

int CQvNetDevice::SetCmd_ConfigFile1(DWORD* handle, const CString& text) {
  return SetConfig(handle, DCFG_ALL, text, text.GetLength(), "DCFG_ALL参数配置设置"_ansi);
}

int CQvNetDevice::SetCmd_Update(DWORD* handle, const CString& file) {
  return SetConfig(handle, kConfigUpdate, file, 0, "SetCmd_Update获取"_ansi);
}

int CQvNetDevice::GetCmdState_Update(DWORD* handle, int& first, int& second) {
  if (handle == nullptr) return 0;
  return Traced("GetCmdState_Update获取"_ansi, DeviceOf(handle)->GetConfigState(kConfigUpdate, &first, &second));
}

int CQvNetDevice::SetCmd_UpdateStop(DWORD* handle) {
  if (handle == nullptr) return 0;
  const int result = DeviceOf(handle)->SetConfig(kConfigUpdateStop, 0, nullptr, 0);
  DebugTrace("\n Qv_CQvNetDevice: Update停止 %d "_ansi, result);
  return result;
}

int CQvNetDevice::SetCmd_Restart(const CString& id) {
  return Control(FindDevice(id), kControlRestart, "SetCmd_Restart", id);
}

int CQvNetDevice::SetCmd_Shutdown(const CString& id) {
  return Control(FindDevice(id), kControlShutdown, "SetCmd_Shutdown", id);
}

int CQvNetDevice::OpenTalk(const CString& id) {
  CNetDevice* const device = FindDevice(id);
  return device != nullptr ? device->OpenTalk(0, 0) : 0;
}

int CQvNetDevice::CloseTalk(const CString& id) {
  CNetDevice* const device = FindDevice(id);
  return device != nullptr ? device->CloseTalk() : 0;
}

}  // namespace dqv
