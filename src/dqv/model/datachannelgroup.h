#pragma once

#include "dqv/model/basedatainfo.h"

namespace dqv {

/// A member of a channel group, keyed by its channel id. Its parent is the group, but null when read from the file.
struct SDataChannelGroupItem : SBaseDataInfo {};

class DQV_API CDataChannelGroupItem : public CBaseDataInfo<SDataChannelGroupItem> {
 public:
  static void InitData(SDataChannelGroupItem& member);

  static CString CreateId(const CString& dvrId, int channel);
  /// Splits at the last '_'. Without one the recorder is empty and the whole text is the channel.
  static void GetDvrIdAndChannel(const CString& itemId, CString& dvrId, int& channel);
};

struct SDataChannelGroup : SBaseDataInfo {
  /// Owned by the table, for as long as the group is stored.
  CDataChannelGroupItem* pItems = nullptr;
};

/// A copied group has members of its own, whose parent is the copied group.
template <>
struct DQV_API RecordObjects<SDataChannelGroup> {
  static std::shared_ptr<void> CopyFor(SDataChannelGroup& copy, const SDataChannelGroup& original);
};

/// A user's named sets of channels.
class DQV_API CDataChannelGroup : public CBaseDataInfo<SDataChannelGroup> {
 public:
  static void InitData(SDataChannelGroup& group);

  /// The stored group starts without members, whatever `group.pItems` holds.
  int AddData(const SDataChannelGroup& group) override;
  /// Makes the group the parent of `item` and stores a copy. 0 for an unknown group and for a member that it has.
  int AddItem(const CString& groupId, SDataChannelGroupItem* item);

  /// Replaces section [ChannelGroup] of an INI file in one save.
  void WriteFile(const CString& path) const;
  /// Adds the groups and members that are new.
  void ReadFile(const CString& path);
  using CBaseDataInfo::ReadFile;

 private:
  CDataChannelGroupItem& MembersOf(SDataChannelGroup& group);
};

}  // namespace dqv
