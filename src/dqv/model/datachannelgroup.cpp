/*
 * Keeps named sets of channels and saves them as lines of an INI section, one line for a group.
 * The key of a line holds the group's name and id with ';' between them, and the value lists the
 * ids of its members. A stored group has a member table of its own, so adding and copying both
 * have to give the new record another table. Writing builds the lines first and then replaces the
 * section, while reading merges into the groups that are there.
 */
#include "dqv/model/datachannelgroup.h"

#include "dqv/core/fstring.h"
#include "dqv/model/datachannelinfo.h"
#include "dqv/model/internal/inisection.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr std::string_view kSection = "ChannelGroup";
constexpr int kGeneratedIdLength = 8;

ProfileValue EntryOf(const SDataChannelGroup& group) {
  // Without a name the line would begin with ';' and be a comment. Reading names such a group after its key anyway.
  const CString& name = group.name.IsEmpty() ? group.sId : group.name;
  // A group "Front" with id "7" gets the key "Front;7". The id has ';' and '=' escaped, since the
  // one splits the key and the other ends it.
  ProfileValue entry{ToIniKey(name) + ';' + EscapeIniField(group.sId, ";="), {}};
  if (group.pItems != nullptr) {
    for (const SDataChannelGroupItem& member : *group.pItems) AppendToIniList(entry.value, member.sId);
  }
  return entry;
}

void AddMembers(CDataChannelGroupItem& members, std::string_view list) {
  SDataChannelGroupItem member;
  CDataChannelGroupItem::InitData(member);
  for (CString& id : SplitIniList(list)) {
    member.sId = std::move(id);
    // An empty id names no channel, and the store would make one up.
    if (!member.sId.IsEmpty()) members.AddData(member);
  }
}

}  // namespace

void CDataChannelGroupItem::InitData(SDataChannelGroupItem& member) {
  member = {};
  member.dataType = EQvDataType_Channel;
}

CString CDataChannelGroupItem::CreateId(const CString& dvrId, int channel) {
  return CDataChannelInfo::SetId(dvrId, channel);
}

void CDataChannelGroupItem::GetDvrIdAndChannel(const CString& itemId, CString& dvrId, int& channel) {
  if (CDataChannelInfo::GetId(itemId, dvrId, channel)) return;
  // "_5" and "5" both give channel 5, because a leading '_' is skipped.
  channel = ToInt(itemId.Mid(itemId.GetAt(0) == '_' ? 1 : 0));
  dvrId.Empty();
}

std::shared_ptr<void> RecordObjects<SDataChannelGroup>::CopyFor(SDataChannelGroup& copy,
                                                                const SDataChannelGroup& original) {
  if (original.pItems == nullptr) return nullptr;
  const auto members = std::make_shared<CDataChannelGroupItem>(*original.pItems);
  for (SDataChannelGroupItem& member : *members) {
    // Members that point at the original have to follow the copy, or they would refer to a group
    // that may be gone. Members read from a file have no parent and keep none.
    if (member.parent == &original) member.parent = &copy;
  }
  copy.pItems = members.get();
  return members;
}

void CDataChannelGroup::InitData(SDataChannelGroup& group) {
  group = {};
  group.dataType = EQvDataType_ChannelGroup;
}

int CDataChannelGroup::AddData(const SDataChannelGroup& group) {
  if (!CBaseDataInfo::AddData(group)) return 0;
  // A new record stands at the end. Looking it up by `group.sId` would miss a group with an empty
  // key, since the store makes up a key in its own copy only.
  SDataChannelGroup& stored = *GetDataByIndex(GetCount() - 1);
  stored.pItems = Attach<CDataChannelGroupItem>(stored);
  return 1;
}

CDataChannelGroupItem& CDataChannelGroup::MembersOf(SDataChannelGroup& group) {
  if (group.pItems == nullptr) group.pItems = Attach<CDataChannelGroupItem>(group);
  return *group.pItems;
}

int CDataChannelGroup::AddItem(const CString& groupId, SDataChannelGroupItem* item) {
  SDataChannelGroup* group = GetData(groupId);
  if (group == nullptr || item == nullptr) return 0;
  // Set before the call below, so that the stored copy carries the parent too.
  item->parent = group;
  return MembersOf(*group).AddData(*item);
}

void CDataChannelGroup::WriteFile(const CString& path) const {
  std::vector<ProfileValue> entries;
  for (const SDataChannelGroup& group : *this) entries.push_back(EntryOf(group));
  TraceFailedSave(path, ReplaceProfileSection(path, kSection, entries));
}

void CDataChannelGroup::ReadFile(const CString& path) {
  ForEachIniEntry(path, kSection, [this](std::string_view key, std::string_view members) {
    SDataChannelGroup group;
    InitData(group);
    group.name = UnescapeField(FieldAt(key, ';', 0));
    group.sId = UnescapeField(FieldAt(key, ';', 1));
    // A line without an id comes in as a new group each time that it is read.
    if (group.sId.IsEmpty()) group.sId = CFString::CreateGuid(kGeneratedIdLength);
    AddData(group);
    // Looked up again instead of using the result of `AddData`, so that a group that was there
    // already keeps its name and still gains the members it lacks.
    if (SDataChannelGroup* stored = GetData(group.sId)) AddMembers(MembersOf(*stored), members);
  });
}

}  // namespace dqv
