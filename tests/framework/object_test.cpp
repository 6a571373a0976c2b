/*
 * Pins down how records, their properties, the class registry and the object lists behave
 * together. Records are created through the registry or directly, reached through named
 * properties, and counted by reference when a root holds them. Lists number the records they take,
 * and a plain model of that numbering is run beside the real list over random calls. Objects that
 * a list accepts belong to it, while refused ones stay with the caller.
 */
#include <climits>
#include <random>

#include "dqv/framework/classregistry.h"
#include "dqv/store/schema.h"
#include "testing.h"

namespace dqv {
namespace {

std::vector<int> IdsOf(const IDVRObjectList& list) {
  std::vector<int> ids;
  for (int index = 0; index < list.GetCount(); ++index) ids.push_back(list.GetAt(index)->GetObjectId());
  return ids;
}

// The caller owns the group until a list accepts it.
WSDataGroupInfo* NewGroup(int id = IDVRObject::kNoId) {
  auto* group = new WSDataGroupInfo;
  group->SetObjectId(id);
  return group;
}

TEST(Registry, HoldsTheSchemaClassesInTheirOrder) {
  IZEZEVI& local = *GetLocalLIB();
  std::string names;
  // The position of this walk is kept in the library, so creating objects and adding a class again
  // inside the loop must not move it. A class that is already there is refused with 0, and the
  // names below show no duplicate.
  for (IDVRClassObject* type = local.GetFirstClass(); type != nullptr; type = local.GetNextClass()) {
    names += type->GetName() + " "s;
    const ObjectPtr<IDVRObject> object(CreateObject(type->GetName(), nullptr, IZEZEVI::kByAlias));
    EXPECT_EQ(object->GetClassObject(), type);
    EXPECT_EQ(std::pair(object->GetObjectId(), object->GetRefCount()), std::pair(-1, 1));
    EXPECT_EQ(type->GetPrototype(), type->GetPrototype());
    EXPECT_EQ(local.AddClass(type), 0);
  }
  EXPECT_EQ(names,
            "WS_ddddddddddddddddd WC_ddddddddddddddddd WSDataGroupInfo WCDataGroupInfo WSDataCarInfo WCDataCarInfo "
            "WSDataDeviceInfo WCDataDeviceInfo WSDataFileDvrGroup WCDataFileDvrGroup WSDataFileDvrGroupItem "
            "WCDataFileDvrGroupItem WSDataUserItem WCDataUserItem WSDataChannelInfo WCDataChannelInfo "
            "WSDataChannelGroup WCDataChannelGroup WQvData ");
  EXPECT_EQ(local.GetNextClass(), nullptr);
}

TEST(Registry, FindsClassesThroughTheModulesManager) {
  EXPECT_NE(FindClassObject("IDVRStream", nullptr, IZEZEVI::kByAlias), nullptr);
  EXPECT_EQ(FindClassObject("IDVRStream", nullptr, IZEZEVI::kByName), nullptr);
  EXPECT_EQ(FindClassObject("WQvData", "", IZEZEVI::kByName), &s_ClassObject_WQvData);
  EXPECT_EQ(FindClassObject("WQvData", "ZEZEVI.CORE", IZEZEVI::kByName), nullptr);
  EXPECT_EQ(FindClassObject("WQvData", "unknown", IZEZEVI::kByName), nullptr);
  EXPECT_EQ(CreateObject("wqvdata", nullptr, IZEZEVI::kByName), nullptr);

  IZEZEVIImp<IZEZEVI> library;
  library.SetParam1(5);
  EXPECT_EQ(std::pair(library.GetParam1(), library.GetParam2()), std::pair(0, 5));
}

TEST(Property, IsReachedByItsExactName) {
  WSDataGroupInfo group;
  std::vector<std::string> names;
  for (IDVRProperty* at = group.GetFirstProperty(); at != nullptr; at = group.GetNextProperty()) {
    names.emplace_back(at->GetName());
  }
  EXPECT_THAT(names, ElementsAre("Id", "Name", "ParentId", "Type"));

  int type = 7;
  group.SetPropertyValue("Type", &type);
  type = 0;
  // Names are matched with their case, so this 0 goes nowhere and the 7 is read back.
  group.SetPropertyValue("type", &type);
  group.GetPropertyValue("Type", &type);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(int{group.Type}, 7);

  // Adding under a name in use replaces that entry, while a new name adds one: four properties
  // become five.
  group.AddProperty("Name", &group.Id);
  group.AddProperty("Alias", &group.Name);
  EXPECT_EQ(group.GetPropertyCount(), 5);
  EXPECT_EQ(group.FindProperty("Name"), &group.Id);
  EXPECT_EQ(group.FindProperty("Alias"), &group.Name);
}

TEST(Property, ReachesItsRecordWhereverTheRecordLies) {
  // The record's part starts after other data here, and its virtual bases lie elsewhere than in a record of its own.
  struct Leading {
    std::string data = "leading";
  };
  struct Shifted : Leading, WSDataCarInfo {
    // The property has to read through the virtual getter, or the prefix would be missing from the
    // result.
    CString GetName() const override { return "shifted " + WSDataCarInfo::GetName(); }
  };
  Shifted car;
  car.SetName("car");
  CString name;
  car.FindProperty("Name")->GetValue(&name);
  EXPECT_EQ(name, "shifted car");
  const int type = 3;
  static_cast<IDVRPropertyHost&>(car).SetPropertyValue("Type", &type);
  // The tens come from the getter and the units from the property, so 33 means that both see the
  // 3. A write at a wrong offset could instead damage the leading string.
  EXPECT_EQ(car.GetType() * 10 + int{car.Type}, 33);
  EXPECT_EQ(car.data, "leading");
}

TEST(Property, BindingsPushOneWayAndSurviveACycle) {
  WSDataGroupInfo a;
  WSDataCarInfo b;
  a.SetName("first");
  // Binding pushes the current value at once, before any setter is called.
  a.BindProperty("Name", &b, "Id");
  EXPECT_EQ(b.GetId(), "first");
  b.SetId("own");
  EXPECT_EQ(a.GetName(), "first");

  // The same target is now bound twice and unbound once, so one binding is left, and "round" still
  // reaches the car. Binding back to the name closes the cycle.
  a.BindPropertyTo("Name", &b.Id);
  a.UnbindProperty("Name", &b.Id);
  b.Id.Bind(&a.Name);
  a.SetName("round");
  EXPECT_EQ(b.GetId(), "round");

  // Null stands for every target, so the next name stays with the group.
  a.Name.Unbind(nullptr);
  a.SetName("alone");
  EXPECT_EQ(b.GetId(), "round");
}

TEST(Property, TheHookIsNotReenteredForTheSameSetterOnAnyRecord) {
  struct Watched : WSDataGroupInfo {
    // While the hook runs for SetName(), a SetName() on the other record stores its value but
    // calls no hook. SetType() is another setter, so its hook does run. That leaves "Name" heard
    // outside and "Type" inside.
    void OnPropertyChanged(IDVRProperty* property) override {
      heard += property->GetName();
      if (other == nullptr) return;
      other->SetName("inner");
      other->SetType(1);
    }
    Watched* other = nullptr;
    std::string heard;
  };
  Watched outer;
  Watched inner;
  outer.other = &inner;
  outer.SetId("unheard");
  outer.EnableNotify(true);
  inner.EnableNotify(true);
  outer.SetName("outer");
  EXPECT_EQ(outer.heard + "," + inner.heard, "Name,Type");
  EXPECT_EQ(inner.GetName(), "inner");
}

TEST(Record, ACloneTakesEverythingButTheCount) {
  WQvData parent;
  WSDataGroupInfo bound;
  auto* source = NewGroup(7);
  source->SetName("source");
  source->SetParent(&parent);
  source->EnableNotify(true);
  source->Name.Bind(&bound.Name);
  source->AddRef();
  const ObjectPtr<WSDataGroupInfo> clone(DVRObjectCast<WSDataGroupInfo>(source->Clone()));
  // The count was 2 and falls to 1, so the clone took no reference to its source. The source ends
  // on the next line, and the clone must work without it.
  EXPECT_EQ(source->Release(), 1);
  source->Release();

  WSDataCarInfo otherClass;
  // Null, another class and the clone itself are refused, and the checks below find the clone
  // unchanged.
  for (IDVRObject* refused : std::array<IDVRObject*, 3>{nullptr, &otherClass, clone.get()}) clone->CopyFrom(refused);
  EXPECT_EQ(clone->GetName(), "source");
  EXPECT_EQ(std::pair(clone->GetObjectId(), clone->GetRefCount()), std::pair(7, 1));
  EXPECT_TRUE(clone->GetParent() == &parent && clone->IsNotifyEnabled());
  const CString name = "clone";
  clone->SetPropertyValue("Name", &name);
  EXPECT_EQ(clone->GetName() + bound.GetName(), "cloneclone");
}

/// A list that says when it ends.
struct WatchedGroups : WCDataGroupInfo {
  explicit WatchedGroups(bool& isEnded) : ended(isEnded) {}
  ~WatchedGroups() override { ended = true; }
  bool& ended;
};

TEST(Record, ARootGivesUpExactlyTheReferencesThatItsSettersTook) {
  WCDataGroupInfo callers;
  WCDataCarInfo cars;
  bool handedOverEnded = false;
  auto* handedOver = new WatchedGroups(handedOverEnded);
  {
    WQvData root;
    root.SetGroups(&callers);
    // Setting the same list again must not count twice: one for the caller and one for the root
    // make 2.
    root.SetGroups(&callers);
    EXPECT_EQ(callers.GetRefCount(), 2);
    root.SetCars(&cars);
    root.Groups.SetObject(&cars);  // Another class stands for none.
    EXPECT_EQ(root.GetGroups(), nullptr);
    EXPECT_EQ(callers.GetRefCount(), 1);

    root.SetGroups(&callers);
    {
      const ObjectPtr<WQvData> copy(DVRObjectCast<WQvData>(root.Clone()));
      // Three holders each: the caller, the root and its copy. The copy shares the lists and gives
      // its references back when it ends.
      EXPECT_EQ(callers.GetRefCount(), 3);
      EXPECT_EQ(cars.GetRefCount(), 3);
    }
    EXPECT_EQ(callers.GetRefCount(), 2);

    WQvData other;
    other.SetGroups(handedOver);
    // The caller's reference is gone, so the list now lives through the root alone and ends with
    // it.
    EXPECT_EQ(handedOver->Release(), 1);
    other.SetCars(&cars);
    EXPECT_EQ(cars.GetRefCount(), 3);
  }
  EXPECT_TRUE(handedOverEnded);
  EXPECT_EQ(callers.GetRefCount(), 1);
  EXPECT_EQ(cars.GetRefCount(), 1);
}

TEST(List, NumbersWhatItIsGiven) {
  WCDataGroupInfo list;
  const std::array<int, 3> steps[] = {// The id brought, the id to go before, the index expected.
                                      {5, -1, 0}, {-1, -1, 1}, {-1, 9, 2}, {-1, 1, 1}, {7, -1, 4}, {1, 0, 0}};
  // An id is kept if it is above the highest given so far; otherwise the next number is used. The
  // highest starts at -1, which compares as the largest unsigned value, so the 5 becomes 0. Later
  // the 7 is above 3 and stays, and the last 1 becomes 8. An unknown id to go before, such as 9,
  // means the end.
  for (const auto& [id, before, index] : steps) EXPECT_EQ(list.Insert(NewGroup(id), before), index);
  EXPECT_THAT(IdsOf(list), ElementsAre(8, 0, 3, 1, 2, 7));
  EXPECT_EQ(list.FindItem(1), list.GetItemAt(3));

  // The order matters: after three removals 1, 2 and 7 are left, so index 2 is the last valid one
  // for SetAt(). Null there leaves the item in place.
  EXPECT_TRUE(list.RemoveByObjectId(3) && list.Remove(list.GetAt(0)) && list.RemoveAt(0) && list.SetAt(2, nullptr));
  EXPECT_FALSE(list.RemoveByObjectId(3) || list.Remove(&list) || list.RemoveAt(-1) || list.SetAt(3, nullptr));
  // Removing items does not lower the highest number: it was 8, so this one gets 9. RemoveAll()
  // and TakeAll() do start again at 0.
  list.Insert(NewGroup(), -1);
  EXPECT_THAT(IdsOf(list), ElementsAre(1, 2, 7, 9));
  list.RemoveAll();
  list.Insert(NewGroup(), -1);
  EXPECT_THAT(IdsOf(list), ElementsAre(0));

  list.Insert(NewGroup(), -1);
  const std::vector<std::unique_ptr<IDVRObject>> taken = list.TakeAll();
  ASSERT_EQ(taken.size(), 2U);
  EXPECT_EQ(taken[1]->GetObjectId(), 1);
  list.Insert(NewGroup(), -1);
  EXPECT_THAT(IdsOf(list), ElementsAre(0));
}

TEST(List, NoticesIdsChangedBehindItsBack) {
  WCDataGroupInfo list;
  for (int i = 0; i < 4; ++i) list.Insert(NewGroup(), -1);
  // The refused object is renumbered all the same: its 1 is not above 3, so it becomes 4, as the
  // next check shows.
  EXPECT_EQ(list.Insert(list.GetAt(1), -1), -1);
  list.GetAt(0)->SetObjectId(3);
  EXPECT_THAT(IdsOf(list), ElementsAre(3, 4, 2, 3));
  EXPECT_EQ(list.FindItem(3), list.GetItemAt(0));

  // The next number after 4 is 5, which this item now has, so the new object is refused and stays
  // with its pointer.
  list.GetAt(0)->SetObjectId(5);
  const ObjectPtr<IDVRObject> refused(NewGroup());
  EXPECT_EQ(list.Insert(refused.get(), -1), -1);
  EXPECT_EQ(list.GetCount(), 4);
}

TEST(List, HidesOtherClassesAndLeavesThemOutOfACopy) {
  WCDataGroupInfo list;
  auto* stranger = new WS_ddddddddddddddddd;
  for (IDVRObject* item : std::array<IDVRObject*, 3>{NewGroup(), stranger, NewGroup(5)}) list.Insert(item, -1);
  // The stranger has id 1 and counts as an item, but the lookups give null for it. A clone leaves
  // it out, while inserting it again is refused because the list still holds it.
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_FALSE(list.GetAt(1) || list.GetItemAt(1) || list.FindItem(1) || list.FindByObjectId(1));

  const ObjectPtr<WCDataGroupInfo> copy(DVRObjectCast<WCDataGroupInfo>(list.Clone()));
  copy->CopyFrom(copy.get());
  copy->Insert(NewGroup(), -1);
  EXPECT_THAT(IdsOf(*copy), ElementsAre(0, 5, 6));
  EXPECT_NE(copy->GetAt(0), list.GetAt(0));
  EXPECT_EQ(list.Insert(stranger, -1), -1);
}

/// What a list does, in the plainest form: it numbers what it is given, and refuses an object that it holds already or
/// whose new id a visible item has.
class ListModel {
 public:
  struct Item {
    IDVRObject* object;
    int id;
    bool isVisible;
  };

  int Insert(IDVRObject* object, bool isVisible, int brought, int beforeId) {
    // The comparison is unsigned, so -2 is above 7, and INT_MIN is above INT_MAX. The sum is
    // unsigned too, so that INT_MAX can be followed without signed overflow.
    highest_ = brought != -1 && static_cast<unsigned>(brought) > static_cast<unsigned>(highest_)
                   ? brought
                   : static_cast<int>(static_cast<unsigned>(highest_) + 1);
    const auto held = std::ranges::find(items_, object, &Item::object);
    // The number is used up and given to a held object before the refusal, so this has to come
    // before the return.
    if (held != items_.end()) held->id = highest_;
    // This is the first item with the id, and a hidden one does not block the insertion.
    const Item* sameId = Find(highest_);
    if (held != items_.end() || (sameId != nullptr && sameId->isVisible)) return -1;
    const auto before = std::ranges::find(items_, beforeId, &Item::id);
    const auto at = items_.insert(beforeId == -1 ? items_.end() : before, {object, highest_, isVisible});
    return static_cast<int>(at - items_.begin());
  }
  const Item* Find(int id) const {
    const auto found = std::ranges::find(items_, id, &Item::id);
    return found != items_.end() ? &*found : nullptr;
  }
  void RemoveAt(std::size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }
  void RemoveAll() {
    items_.clear();
    highest_ = -1;
  }
  std::vector<Item>& Items() { return items_; }

 private:
  std::vector<Item> items_;
  int highest_ = -1;
};

TEST(List, HoldsAnObjectOnceWhateverItsId) {
  {
    WCDataGroupInfo list;
    WSDataGroupInfo* again = NewGroup(1);
    // The ids become 0, 1, -2 and -1. Inserting the second again wraps its number round to 0,
    // which the hidden first item has too. A search for the object by id alone would meet that
    // item and miss the duplicate.
    for (IDVRObject* item : std::array<IDVRObject*, 4>{new WS_ddddddddddddddddd, again, NewGroup(-2), NewGroup(-1)}) {
      list.Insert(item, -1);
    }
    EXPECT_EQ(list.Insert(again, -1), -1);
    EXPECT_EQ(list.GetCount(), 4);
  }

  // Random sequences of public calls, among them ids changed behind the list's back, against the model.
  constexpr std::array kIds = {-1, -1, -1, -2, 0, 1, 2, 3, 7, INT_MAX, INT_MIN};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t count) {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    WCDataGroupInfo list;
    ListModel model;
    std::vector<ListModel::Item>& items = model.Items();
    // Two times in three an id in use is taken, so that lookups hit and duplicates arise.
    const auto anyId = [&] {
      return items.empty() || pick(3) == 0 ? kIds[pick(kIds.size())] : items[pick(items.size())].id;
    };
    for (int step = 0; step < 60 && !HasFailure(); ++step) {
      switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
          const bool isVisible = pick(4) != 0;
          IDVRObject* object = isVisible ? static_cast<IDVRObject*>(new WSDataGroupInfo) : new WS_ddddddddddddddddd;
          const int brought = kIds[pick(kIds.size())];
          const int before = pick(2) == 0 ? -1 : anyId();
          object->SetObjectId(brought);
          const int index = list.Insert(object, before);
          EXPECT_EQ(index, model.Insert(object, isVisible, brought, before));
          if (index < 0) delete object;  // The caller keeps what the list refused.
          break;
        }
        case 3:
          if (!items.empty()) {
            const ListModel::Item item = items[pick(items.size())];
            const int before = pick(2) == 0 ? -1 : anyId();
            // Both sides give -1, and the comparison after the step shows whether they renumbered
            // the object alike.
            EXPECT_EQ(list.Insert(item.object, before), model.Insert(item.object, item.isVisible, item.id, before));
          }
          break;
        case 4:
          if (!items.empty()) {
            ListModel::Item& item = items[pick(items.size())];
            item.id = anyId();
            item.object->SetObjectId(item.id);
          }
          break;
        case 5: {
          const int id = anyId();
          const ListModel::Item* found = model.Find(id);
          // A hidden item is not found by its id, yet it can be removed by it.
          EXPECT_EQ(list.FindByObjectId(id), found != nullptr && found->isVisible ? found->object : nullptr);
          const std::size_t index = found != nullptr ? static_cast<std::size_t>(found - items.data()) : 0;
          EXPECT_EQ(list.RemoveByObjectId(id), found != nullptr);
          if (found != nullptr) model.RemoveAt(index);
          break;
        }
        case 6:
          if (!items.empty()) {
            const std::size_t index = pick(items.size());
            EXPECT_TRUE(pick(2) == 0 ? list.Remove(items[index].object) : list.RemoveAt(static_cast<int>(index)));
            model.RemoveAt(index);
          }
          break;
        default:
          if (pick(4) == 0) {
            list.RemoveAll();
            model.RemoveAll();
          }
      }
      ASSERT_EQ(list.GetCount(), static_cast<int>(items.size()));
      for (std::size_t index = 0; index < items.size(); ++index) {
        // The base class's GetAt() is named because the list's own gives null for hidden items.
        const IDVRObject* item = list.IDVRObjectListImp::GetAt(static_cast<int>(index));
        ASSERT_EQ(item, items[index].object);
        ASSERT_EQ(item->GetObjectId(), items[index].id);
      }
    }
  }
}

}  // namespace
}  // namespace dqv
