#include "dqv/hub/dvrhub.h"

#include <atomic>

namespace dqv {
namespace {

using Device = CProviderNetDevice;
using Manage = CProviderNetManage;
using Download = CProviderNetDownload;
using SearchFile = CProviderNetSearchFile;

std::atomic<CProviderFactory*> chosenFactory;

template <class Provider>
std::unique_ptr<Provider> Create(std::unique_ptr<Provider> (CProviderFactory::*create)(CHubListen&),
                                 CHubListen& owner) {
  CProviderFactory builtIn;
  CProviderFactory* const chosen = chosenFactory;
  return ((chosen != nullptr ? *chosen : builtIn).*create)(owner);
}

Device* ProviderOf(CNetDevice* device) { return device != nullptr ? device->GetProvider() : nullptr; }

}  // namespace

CProviderFactory* CDVRHub::SetProviderFactory(CProviderFactory* factory) { return chosenFactory.exchange(factory); }

void CDVRHub::Release() {
  if (CProviderFactory* const chosen = chosenFactory) chosen->Release();
}

CNetDevice::CNetDevice() : CProviderOwner(Create(&CProviderFactory::CreateNetDevice, *this)) {}

int CNetDevice::OpenNetDevice(NetDeviceInfo* info) { return Forward(&Device::OpenNetDevice, info); }

int CNetDevice::CloseNetDevice() { return Forward(&Device::CloseNetDevice); }

int CNetDevice::GetDeviceInfo(int type, void* input, void* output) {
  return Forward(&Device::GetDeviceInfo, type, input, output);
}

int CNetDevice::GetConfig(int type, int channel, const char* text, int length, int* returned) {
  return Forward(&Device::GetConfig, type, channel, text, length, returned);
}

int CNetDevice::SetConfig(int type, int channel, const char* text, int length) {
  return Forward(&Device::SetConfig, type, channel, text, length);
}

int CNetDevice::GetConfigState(int type, int* first, int* second) {
  return Forward(&Device::GetConfigState, type, first, second);
}

int CNetDevice::ControlDevice(int code, int first, int second) {
  return Forward(&Device::ControlDevice, code, first, second);
}

int CNetDevice::OpenTalk(int first, int second) { return Forward(&Device::OpenTalk, first, second); }

int CNetDevice::CloseTalk() { return Forward(&Device::CloseTalk); }

CNetManage::CNetManage() : CProviderOwner(Create(&CProviderFactory::CreateNetManage, *this)) {}

int CNetManage::RegisterMsgCallBack(std::uintptr_t user, MsgCallBack callback) {
  return Forward(&Manage::RegisterMsgCallBack, user, callback);
}

int CNetManage::ConnectMsgServer(int type, const char* address, int port) {
  return Forward(&Manage::ConnectMsgServer, type, address, port);
}

int CNetManage::CloseMsgServer() { return Forward(&Manage::CloseMsgServer); }

CNetDownload::CNetDownload() : CProviderOwner(Create(&CProviderFactory::CreateNetDownload, *this)) {}

int CNetDownload::NetDownloadOpen(CNetDevice* device, const CString& path, int type) {
  return Forward(&Download::NetDownloadOpen, ProviderOf(device), path, type);
}

int CNetDownload::NetDownloadFileStart(const CString& savePath, const CString& recorderName, COleDateTime* start,
                                       COleDateTime* end, int channelMask) {
  return Forward(&Download::NetDownloadFileStart, savePath, recorderName, start, end, channelMask);
}

int CNetDownload::GetNetDownloadFileState(std::uint64_t& whole, std::uint64_t& done) {
  return GetProvider() != nullptr ? GetProvider()->GetNetDownloadFileState(whole, done) : kTaskFailed;
}

int CNetDownload::SetNetDownloadInfo(int question, int isYes, int reserved) {
  return Forward(&Download::SetNetDownloadInfo, question, isYes, reserved);
}

int CNetDownload::NetDownloadClose() { return Forward(&Download::NetDownloadClose); }

CNetSearchFile::CNetSearchFile() : CProviderOwner(Create(&CProviderFactory::CreateNetSearchFile, *this)) {}

int CNetSearchFile::FormatOpen(int location, CNetDevice* device, const char* path) {
  return Forward(&SearchFile::FormatOpen, location, ProviderOf(device), path);
}

int CNetSearchFile::FormatStart() { return Forward(&SearchFile::FormatStart); }

int CNetSearchFile::FormatStop() { return Forward(&SearchFile::FormatStop); }

int CNetSearchFile::FormatClose() { return Forward(&SearchFile::FormatClose); }

int CNetSearchFile::GetFormatProcess(int& progress) {
  return GetProvider() != nullptr ? GetProvider()->GetFormatProcess(progress) : kTaskFailed;
}

CNetStream::CNetStream() : CProviderOwner(Create(&CProviderFactory::CreateNetStream, *this)) {}

CNetPlayer::CNetPlayer() : CProviderOwner(Create(&CProviderFactory::CreateNetPlayer, *this)) {}

CPlayerFile::CPlayerFile() : CProviderOwner(Create(&CProviderFactory::CreatePlayerFile, *this)) {}

}  // namespace dqv
