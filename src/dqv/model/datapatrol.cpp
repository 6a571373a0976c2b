/*
 * Keeps a user's patrols in a keyed table and carries them to and from one section of an INI file.
 * Each entry has the escaped name as its key and a list as its value: the step time, then the
 * channel groups in visiting order. A record holds only a plain pointer to its tour, so the tour
 * is attached to the stored record, and copying a record has to make a second tour.
 */
#include "dqv/model/datapatrol.h"

#include "dqv/core/constants.h"
#include "dqv/model/internal/inisection.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

ProfileValue EntryOf(const SDataPatrol& patrol) {
  const CDataPatrolItem& tour = *patrol.pPatrolItem;
  // A patrol that was added without a name is keyed by its number.
  ProfileValue entry{ToIniKey(tour.GetName().IsEmpty() ? patrol.sId : tour.GetName()), {}};
  // A tour A with time 60 and groups g1 and g2 becomes key A with value 60;g1;g2; and `Read`
  // relies on the time being first.
  AppendToIniList(entry.value, std::to_string(tour.GetTimer()));
  for (int index = 0; index < tour.GetCount(); ++index) AppendToIniList(entry.value, tour.GetChannelGroup(index));
  return entry;
}

}  // namespace

int CDataPatrolItem::Delete(const CString& groupId) {
  std::erase(groupIds_, groupId);
  return 1;
}

std::shared_ptr<void> RecordObjects<SDataPatrol>::CopyFor(SDataPatrol& copy, const SDataPatrol& original) {
  if (original.pPatrolItem == nullptr) return nullptr;
  const auto tour = std::make_shared<CDataPatrolItem>(*original.pPatrolItem);
  // Only the returned pointer owns the new tour; the copy merely refers to it.
  copy.pPatrolItem = tour.get();
  return tour;
}

CDataPatrolItem* CDataPatrol::AddData(const CString& name) {
  SDataPatrol patrol;
  patrol.sId = patrol.name = name;
  patrol.dataType = EQvDataType_Patrol;
  SDataPatrol* stored = Store(patrol);
  if (stored == nullptr) return nullptr;
  stored->pPatrolItem = Attach<CDataPatrolItem>(*stored);
  stored->pPatrolItem->Create(name);
  return stored->pPatrolItem;
}

void CDataPatrol::Read(const CString& path) {
  ForEachIniEntry(path, g_strPatrolSection, [this](std::string_view key, std::string_view value) {
    // The patrol is added before its value is examined, so an empty value still gives a tour, with
    // the default time and no groups. A taken name leaves the existing tour as it was.
    CDataPatrolItem* tour = AddData(UnescapeField(key));
    const std::vector<CString> fields = SplitIniList(value);
    if (tour == nullptr || fields.empty()) return;
    tour->SetTimer(ToInt(fields[0]));
    for (std::size_t index = 1; index < fields.size(); ++index) tour->AddData(fields[index]);
  });
}

void CDataPatrol::Write(const CString& path) const {
  std::vector<ProfileValue> entries;
  for (const SDataPatrol& patrol : *this) {
    if (patrol.pPatrolItem != nullptr) entries.push_back(EntryOf(patrol));
  }
  TraceFailedSave(path, ReplaceProfileSection(path, g_strPatrolSection, entries));
}

}  // namespace dqv
