/*
 * Keeps recorders together with the recorder count and main recorder of the cars they belong to.
 * Adding and deleting change both sides, so a recorder needs its parent before it is added, and
 * the car must still exist when the recorder is deleted. Display names come from one replaceable
 * hook that all tables share. The channel overloads go from a channel id to a recorder key and
 * then to the record, where the slot is checked.
 */
#include "dqv/model/datadeviceinfo.h"

#include <algorithm>
#include <array>

#include "dqv/model/datachannelinfo.h"

namespace dqv {
namespace {

/// Null also for a parent that says it is something else, since it has no car's fields to write to.
SDataCarInfo* CarOf(const SDataDeviceInfo& recorder) {
  SBaseDataInfo* parent = recorder.parent;
  // A parent of type None also passes for a car, so it must really be an `SDataCarInfo` for the
  // cast to hold.
  const bool isCar = parent != nullptr && (parent->dataType == EQvDataType_Car || parent->dataType == EQvDataType_None);
  return isCar ? static_cast<SDataCarInfo*>(parent) : nullptr;
}

bool HasSlot(const SDataDeviceInfo* recorder, int channel) {
  // The limit is the size of the array and not `nChannelCount`, so slot 10 can be named on a
  // recorder that reports 4 channels.
  return recorder != nullptr && channel >= 0 && channel < SDataDeviceInfo::kMostChannels;
}

}  // namespace

CString IDataDeviceInfoMsg::IDataDeviceInfoMsg_GetName(SDataDeviceInfo* recorder) {
  if (recorder == nullptr) return {};
  if (recorder->parent == nullptr) return recorder->name;
  const CString& car = recorder->parent->name;
  // Car "Van" and recorder "Rear" give "Van(Rear)", while a recorder named "Van" gives just "Van".
  // Only the name is read from the parent, so its type does not matter here.
  return recorder->name.IsEmpty() || recorder->name == car ? car : Formatted("%s(%s)", car, recorder->name);
}

CString IDataDeviceInfoMsg::IDataDeviceInfoMsg_GetNameSimple(SDataDeviceInfo* recorder) {
  if (recorder == nullptr) return {};
  return recorder->parent != nullptr ? recorder->parent->name : recorder->name;
}

CString IDataDeviceInfoMsg::IDataDeviceInfoMsg_GetChannelName(SDataDeviceInfo* recorder, int channel) {
  return HasSlot(recorder, channel) ? recorder->channels[channel].sName : CString();
}

IDataDeviceInfoMsg* CDataDeviceInfo::s_pIDataDeviceInfoMsg = nullptr;

CDataDeviceInfo::CDataDeviceInfo() {
  // A hook that the client set before the first table was made is kept.
  if (s_pIDataDeviceInfoMsg == nullptr) s_pIDataDeviceInfoMsg = &s_defaultNaming;
}

IDataDeviceInfoMsg& CDataDeviceInfo::Naming() {
  // The client may set the hook back to null after a table was made, so it is tested on each call.
  return s_pIDataDeviceInfoMsg != nullptr ? *s_pIDataDeviceInfoMsg : s_defaultNaming;
}

void CDataDeviceInfo::InitData(SDataDeviceInfo& recorder) {
  // Made once, since reading a fleet starts every record from it, and never destroyed, so that it outlives every
  // caller.
  static const SDataDeviceInfo& kFresh = *[] {
    auto* fresh = new SDataDeviceInfo;
    fresh->dataType = EQvDataType_Device;
    fresh->nOnline = -1;
    int number = 0;
    // Slot 0 is named "1" and slot 31 is named "32": the names count from 1, the channels from 0.
    for (SDataDeviceChannel& channel : fresh->channels) channel.sName = std::to_string(++number);
    return fresh;
  }();
  // The assignment below overwrites the whole record, so the client's two fields are set aside
  // first and put back afterwards.
  std::array<BYTE, sizeof recorder.byReserved> reserved;
  std::ranges::copy(recorder.byReserved, reserved.begin());
  const int reserved3 = recorder.nReserved3;
  recorder = kFresh;
  std::ranges::copy(reserved, recorder.byReserved);
  recorder.nReserved3 = reserved3;
}

SDataDeviceInfo* CDataDeviceInfo::AddData(SDataDeviceInfo& recorder) {
  const auto lock = Lock();  // Until the address is filled in.
  SDataDeviceInfo* stored = Store(recorder);
  SDataCarInfo* car = CarOf(recorder);
  if (stored == nullptr || car == nullptr) return nullptr;
  // Only the step from 0 to 1 chooses a main recorder, so later ones leave it as it is.
  if (++car->dvrCount == 1) car->mainDvr = stored;
  // Takes the key from the stored copy, and the caller's record keeps its empty address. A
  // recorder without a car has returned above and keeps an empty address as well.
  if (stored->sIp.IsEmpty()) stored->sIp = stored->sId;
  return stored;
}

int CDataDeviceInfo::DeleteData(CString sId) {
  const SDataDeviceInfo* recorder = GetData(sId);
  if (recorder == nullptr) return 0;
  if (SDataCarInfo* car = CarOf(*recorder)) {
    if (car->dvrCount > 0) --car->dvrCount;
    // Cleared first, so that the car does not point at a deleted record when no sibling is found.
    if (car->mainDvr == recorder) car->mainDvr = nullptr;
    const auto isSibling = [&](const SDataDeviceInfo& other) { return other.parent == car && &other != recorder; };
    // With A, B and C in this order, deleting A leaves a count of 2 and makes B the main recorder.
    // Deleting C instead finds A. A count of 0 skips the search.
    const auto earliest = car->dvrCount > 0 ? std::ranges::find_if(*this, isSibling) : end();
    if (earliest != end()) car->mainDvr = &*earliest;
  }
  // Comes last, because the search above still compares against the record.
  return CBaseDataInfo::DeleteData(std::move(sId));
}

CString CDataDeviceInfo::SetChannelId(const CString& dvrId, int channel) const {
  return CDataChannelInfo::SetId(dvrId, channel);
}

int CDataDeviceInfo::GetChannelId(const CString& channelId, CString& dvrId, int& channel) const {
  return CDataChannelInfo::GetId(channelId, dvrId, channel);
}

CString CDataDeviceInfo::GetName(SDataDeviceInfo* recorder) {
  return recorder != nullptr ? Naming().IDataDeviceInfoMsg_GetName(recorder) : CString();
}

CString CDataDeviceInfo::GetNameSimple(SDataDeviceInfo* recorder) {
  return recorder != nullptr ? Naming().IDataDeviceInfoMsg_GetNameSimple(recorder) : CString();
}

CString CDataDeviceInfo::GetChannelName(SDataDeviceInfo* recorder, int channel) {
  // The slot is checked before the hook is asked, so a derived hook can index `channels` directly.
  return HasSlot(recorder, channel) ? Naming().IDataDeviceInfoMsg_GetChannelName(recorder, channel) : CString();
}

CString CDataDeviceInfo::GetChannelName(const CString& dvrId, int channel) {
  return GetChannelName(GetData(dvrId), channel);
}

CString CDataDeviceInfo::GetChannelName(const CString& channelId) {
  CString dvrId;
  int channel = 0;
  // "A_2" leads to recorder "A" and slot 2, which is called "3" until it is renamed.
  return GetChannelId(channelId, dvrId, channel) ? GetChannelName(dvrId, channel) : CString();
}

void CDataDeviceInfo::SetChannelName(SDataDeviceInfo* recorder, int channel, const CString& name) {
  if (HasSlot(recorder, channel)) recorder->channels[channel].sName = name;
}

void CDataDeviceInfo::SetChannelName(const CString& dvrId, int channel, const CString& name) {
  SetChannelName(GetData(dvrId), channel, name);
}

void CDataDeviceInfo::SetChannelName(const CString& channelId, const CString& name) {
  CString dvrId;
  int channel = 0;
  if (GetChannelId(channelId, dvrId, channel)) SetChannelName(dvrId, channel, name);
}

}  // namespace dqv
