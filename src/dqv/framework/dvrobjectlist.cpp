#include "dqv/framework/dvrobjectlist.h"

#include <algorithm>

#include "dqv/framework/dvrstream.h"
#include "dqv/framework/internal/nestedload.h"

namespace dqv {
namespace {

int IdOf(const std::unique_ptr<IDVRObject>& item) { return item->GetObjectId(); }

}  // namespace

template <class Base>
IDVRObjectListImp<Base>& IDVRObjectListImp<Base>::operator=(const IDVRObjectListImp& source) {
  if (this == &source) return *this;
  RemoveAll();
  for (int index = 0; index < source.GetCount(); ++index) {
    if (IDVRObject* item = source.GetAt(index)) items_.emplace_back(item->Clone());
  }
  highestId_ = source.highestId_;
  areIdsAscending_ = source.AreIdsAscending();
  return *this;
}

template <class Base>
bool IDVRObjectListImp<Base>::AreIdsAscending() const {
  if (const unsigned now = renumberingCount; std::exchange(checkedAt_, now) != now) {
    areIdsAscending_ = items_.empty() || (IdOf(items_[0]) >= 0 && std::ranges::is_sorted(items_, {}, IdOf));
  }
  return areIdsAscending_;
}

template <class Base>
int IDVRObjectListImp<Base>::IndexOfId(int id) const {
  auto found = items_.end();
  if (!AreIdsAscending()) {
    found = std::ranges::find(items_, id, IdOf);
  } else if (!items_.empty() && id <= IdOf(items_.back())) {
    found = std::ranges::lower_bound(items_, id, {}, IdOf);
  }
  return found != items_.end() && IdOf(*found) == id ? static_cast<int>(found - items_.begin()) : -1;
}

template <class Base>
int IDVRObjectListImp<Base>::Insert(IDVRObject* object, int beforeId) {
  if (object == nullptr) return -1;
  const int brought = object->GetObjectId();
  // A new object appended to ascending ids, as every load and save does it, can meet no id of ours: while the ids
  // ascend none is negative, so the object is none of our items either.
  const int next = static_cast<int>(static_cast<unsigned>(highestId_) + 1);
  if (brought == IDVRObject::kNoId && beforeId == Base::kAtEnd && next >= 0 && AreIdsAscending() &&
      (items_.empty() || next > IdOf(items_.back()))) {
    highestId_ = next;
    object->SetObjectId(next);
    items_.emplace_back(object);
    return static_cast<int>(items_.size()) - 1;
  }
  const bool keepsId =
      brought != IDVRObject::kNoId && static_cast<unsigned>(brought) > static_cast<unsigned>(highestId_);
  highestId_ = keepsId ? brought : static_cast<int>(static_cast<unsigned>(highestId_) + 1);

  // While the ids ascend, an item of ours is found under the id it brings; only a stranger need not be searched for.
  const bool isStranger = AreIdsAscending() && IndexOfId(brought) < 0;
  object->SetObjectId(highestId_);
  if (isStranger) checkedAt_ = renumberingCount;  // Its new number says nothing about our own items.
  // Neither search by id need find the object among ours, since another item may have the same id, and one that the
  // typed search does not see. Taking it twice would delete it twice.
  const bool isOurs =
      !isStranger && std::ranges::find(items_, object, &std::unique_ptr<IDVRObject>::get) != items_.end();
  if (isOurs || FindByObjectId(highestId_) != nullptr) return -1;

  const int before = beforeId == Base::kAtEnd ? -1 : IndexOfId(beforeId);
  const bool staysAscending = before < 0 && highestId_ >= (items_.empty() ? 0 : IdOf(items_.back()));
  areIdsAscending_ = AreIdsAscending() && staysAscending;
  const auto at = items_.emplace(before < 0 ? items_.end() : items_.begin() + before, object);
  return static_cast<int>(at - items_.begin());
}

template <class Base>
int IDVRObjectListImp<Base>::Remove(IDVRObject* object) {
  const auto found = std::ranges::find(items_, object, &std::unique_ptr<IDVRObject>::get);
  return RemoveAt(static_cast<int>(found - items_.begin()));
}

template <class Base>
int IDVRObjectListImp<Base>::RemoveAt(int index) {
  if (!HasIndex(index)) return 0;
  items_.erase(items_.begin() + index);
  return 1;
}

template <class Base>
IDVRObject* IDVRObjectListImp<Base>::GetAt(int index) const {
  return HasIndex(index) ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

template <class Base>
void IDVRObjectListImp<Base>::RemoveAll() {
  items_.clear();
  highestId_ = IDVRObject::kNoId;
  areIdsAscending_ = true;
}

template <class Base>
std::vector<std::unique_ptr<IDVRObject>> IDVRObjectListImp<Base>::TakeAll() {
  std::vector<std::unique_ptr<IDVRObject>> items = std::move(items_);
  RemoveAll();
  return items;
}

template <class Base>
void IDVRObjectListImp<Base>::LoadItems(IDVRStream* node, ItemCast asItem) {
  if (node == nullptr) return;
  RemoveAll();
  NamedObjectMaker maker;
  for (IDVRStream* child = node->GetFirstChild(); child != nullptr; child = node->GetNextChild()) {
    ObjectPtr<IDVRObject> object(maker.Create(child->GetName()));
    IDVRData* data = asItem(object.get());
    if (data == nullptr) data = dynamic_cast<IDVRData*>(object.get());
    if (data == nullptr) continue;
    LoadNested(*data, child);
    Insert(object.release(), Base::kAtEnd);
  }
}

template <class Base>
void IDVRObjectListImp<Base>::SaveItems(IDVRStream* node, ItemCast asItem) const {
  if (node == nullptr) return;
  for (const std::unique_ptr<IDVRObject>& item : items_) {
    if (IDVRData* data = asItem(item.get())) data->Save(node->AddChild(item->GetClassObject()->GetName()));
  }
}

template class IDVRObjectListImp<IDVRObjectList>;

}  // namespace dqv
