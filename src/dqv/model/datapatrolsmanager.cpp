/*
 * Runs the steps of patrol schemes and stores the schemes as XML. The file nests steps in schemes
 * and schemes in one root, and reading creates each object through its manager before filling it
 * in. A running step is driven by two calls: `DecTime` tells when a change is due, and `Next` then
 * hands out devices and moves the cursor on. Device and window ids travel as comma-separated lists
 * in attributes.
 */
#include "dqv/model/datapatrolsmanager.h"

#include "dqv/model/internal/xmlfile.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {
namespace {

constexpr const char* kRootElement = "PatrolsManager";
constexpr const char* kSchemeElement = "PatrolScheme";
constexpr const char* kStepElement = "PatrolItem";

void CopyIds(const std::vector<CString>* from, std::vector<CString>* to) {
  if (from != nullptr && to != nullptr) *to = *from;
}

CString JoinIds(const std::vector<CString>& ids) {
  CString text;
  for (const CString& id : ids) {
    // Comparing addresses, not texts, finds the first element even when ids repeat or are empty:
    // a, an empty id and b give a,,b. Commas inside an id are escaped, so they do not split it on
    // reading.
    if (&id != ids.data()) text += ',';
    text += EscapeField(id, ",");
  }
  return text;
}

std::vector<CString> SplitIds(const CString& text) {
  std::vector<CString> ids;
  // Unescaping must come after the split, or a comma that belongs to an id would separate two ids.
  for (const std::string_view field : Split(text, ',')) ids.push_back(UnescapeField(field));
  return ids;
}

TiXmlElement& WithNameAndId(TiXmlElement& element, const CFDataManagerBase& object) {
  SetTextAttribute(element, "_NAME_", object.GetName());
  SetTextAttribute(element, "_ID_", object.GetId());
  return element;
}

void WriteStep(TiXmlElement& scheme, const CDataPatrol_Item& step) {
  TiXmlElement& element = WithNameAndId(AppendElement(scheme, kStepElement), step);
  element.SetAttribute("_TIME_", step.GetTimerAll());
  std::vector<CString> ids;
  step.GetWindowsId(&ids);
  SetTextAttribute(element, "_WNDIDS_", JoinIds(ids));
  step.GetDeviceId(&ids);
  SetTextAttribute(element, "_DEVIDS_", JoinIds(ids));
}

/// Null when the element's id is taken.
template <class T>
T* CreateFrom(const TiXmlElement& element, CFDataManager<T>& manager) {
  // `T` follows from the manager's base class, so this creates a step in a scheme as well as a
  // scheme in the whole manager.
  const bool isNew = manager.Create(TextAttribute(element, "_ID_"), TextAttribute(element, "_NAME_"));
  // `Create` appends, so the new object is the last one.
  return isNew ? manager.GetDataByIndex(manager.GetCount() - 1) : nullptr;
}

void ReadStep(const TiXmlElement& element, CDataPatrols& scheme) {
  CDataPatrol_Item* step = CreateFrom(element, scheme);
  if (step == nullptr) return;
  const std::vector<CString> devices = SplitIds(TextAttribute(element, "_DEVIDS_"));
  const std::vector<CString> windows = SplitIds(TextAttribute(element, "_WNDIDS_"));
  step->SetTimerAll(IntAttribute(element, "_TIME_"));
  step->SetDeviceId(&devices);
  step->SetWindowsId(&windows);
}

}  // namespace

void CDataPatrol_Item::SetDeviceId(const std::vector<CString>* ids) {
  CopyIds(ids, &deviceIds_);
  // With the cursor at 3, a new list of two devices restarts at 0. A stopped cursor is -1, below
  // any size, and so stays stopped.
  if (cursor_ >= std::ssize(deviceIds_)) cursor_ = 0;
}

void CDataPatrol_Item::GetDeviceId(std::vector<CString>* ids) const { CopyIds(&deviceIds_, ids); }

void CDataPatrol_Item::SetWindowsId(const std::vector<CString>* ids) { CopyIds(ids, &windowIds_); }

void CDataPatrol_Item::GetWindowsId(std::vector<CString>* ids) const { CopyIds(&windowIds_, ids); }

void CDataPatrol_Item::Start() {
  cursor_ = 0;
  // With nothing left to count, the first `DecTime` reports the devices as due.
  countdown_ = 0;
}

int CDataPatrol_Item::DecTime() {
  // With a step time of 3, the calls after `Start` return 0, 1, 1, 0: the call that reports 0 also
  // reloads the countdown. A step time of 1 or less makes every call return 0.
  const bool goesOn = countdown_ > 1;
  countdown_ = goesOn ? countdown_ - 1 : stepTime_;
  return goesOn;
}

void CDataPatrol_Item::Next(std::vector<CString>* ids) {
  if (ids == nullptr) return;
  ids->clear();
  // Both cases must leave before the loop, which indexes the devices with the cursor.
  if (cursor_ == kStopped || deviceIds_.empty()) return;
  // Devices A, B, C in two windows come out as A B, then C A, then B C. With more windows than
  // devices, a device fills several windows in one call.
  while (ids->size() < windowIds_.size()) {
    ids->push_back(deviceIds_[cursor_]);
    if (++cursor_ == std::ssize(deviceIds_)) cursor_ = 0;
  }
}

int CDataPatrolsManager::WriteFile(const CString& path) const {
  TiXmlDocument document;
  TiXmlElement& root = WithNameAndId(StartXmlFile(document, kRootElement), *this);
  for (int index = 0; index < GetCount(); ++index) {
    const CDataPatrols& scheme = *GetDataByIndex(index);
    TiXmlElement& element = WithNameAndId(AppendElement(root, kSchemeElement), scheme);
    for (int step = 0; step < scheme.GetCount(); ++step) WriteStep(element, *scheme.GetDataByIndex(step));
  }
  return SaveXmlFile(path, document);
}

int CDataPatrolsManager::ReadFile(const CString& path) {
  TiXmlDocument document;
  const TiXmlElement* root = LoadXmlFile(path, kRootElement, document);
  if (root == nullptr) return 0;
  SetName(TextAttribute(*root, "_NAME_"));
  SetId(TextAttribute(*root, "_ID_"));
  ForEachElement(*root, kSchemeElement, [this](const TiXmlElement& element) {
    CDataPatrols* scheme = CreateFrom(element, *this);
    // A scheme whose id is taken is skipped with all its steps; they are not merged into the
    // existing one.
    if (scheme == nullptr) return;
    ForEachElement(element, kStepElement, [&](const TiXmlElement& step) { ReadStep(step, *scheme); });
  });
  return 1;
}

}  // namespace dqv
