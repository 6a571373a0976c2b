#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "dqv/framework/dvrpropertyhost.h"
#include "dqv/framework/dvrstream.h"

namespace dqv {

/// Runs `work` with the flag raised, unless it is raised already.
template <class Work>
void RunUnlessRunning(bool& isRunning, const Work& work) {
  if (std::exchange(isRunning, true)) return;
  const std::unique_ptr<bool, void (*)(bool*)> lower(&isRunning, [](bool* flag) { *flag = false; });
  work();
}

/// The bound properties of one property, with the flag that stops a cycle.
struct DVRBindings {
  std::vector<IDVRProperty*> targets;
  bool isPushing = false;
};

/// The bindings of every property that has any, kept beside the properties since nearly none has: a record is built by
/// the hundred thousand. Each entry belongs to the thread of its property; only the table itself is shared.
class DQV_API DVRBindingTable {
 public:
  /// Whether any property has bindings; when none has, nothing needs looking up.
  static bool IsEmpty() { return count_.load(std::memory_order_relaxed) == 0; }
  /// Null when the property has none and `isMade` is false. The entry stays where it is until it is forgotten.
  static DVRBindings* Find(const void* property, bool isMade);
  static void Forget(const void* property);

 private:
  static std::atomic<std::size_t> count_;
};

/// The bindings of a property that holds a `T`. A cycle of bindings ends where it began.
template <class T, class Base>
class DQV_API IDVRPropertyImp : public Base {
 public:
  IDVRPropertyImp() = default;
  IDVRPropertyImp(const IDVRPropertyImp&) = delete;
  IDVRPropertyImp& operator=(const IDVRPropertyImp& source) {
    if (const DVRBindings* given = source.Bindings()) {
      Targets() = given->targets;
    } else if (DVRBindings* own = Bindings()) {
      own->targets.clear();
    }
    return *this;
  }
  ~IDVRPropertyImp() override {
    if (!DVRBindingTable::IsEmpty()) DVRBindingTable::Forget(this);
  }

  void Bind(IDVRProperty* other) override {
    if (other == nullptr) return;
    Targets().push_back(other);
    T value{};
    this->GetValue(&value);
    NotifyBound(&value);
  }

  void Unbind(IDVRProperty* other) override {
    DVRBindings* bindings = Bindings();
    if (bindings == nullptr) return;
    std::vector<IDVRProperty*>& targets = bindings->targets;
    if (other == nullptr) targets.clear();
    if (const auto found = std::ranges::find(targets, other); found != targets.end()) targets.erase(found);
  }

  void NotifyBound(const void* value) override {
    DVRBindings* bindings = Bindings();
    if (bindings == nullptr) return;
    RunUnlessRunning(bindings->isPushing, [&] {
      // By position, since a target may change the bindings.
      for (std::size_t at = 0; at < bindings->targets.size(); ++at) bindings->targets[at]->SetValue(value);
    });
  }

 private:
  DVRBindings* Bindings() const { return DVRBindingTable::IsEmpty() ? nullptr : DVRBindingTable::Find(this, false); }
  std::vector<IDVRProperty*>& Targets() { return DVRBindingTable::Find(this, true)->targets; }
};

/// A property together with its value, as a member of its record. `Field` comes from one of the macros below. A list
/// value is held by a counted reference, which the record takes when the list is set and gives up when another is set
/// or the record ends.
template <class Field, class T>
class DQV_API CDVRProperty final : public IDVRPropertyImp<T, IDVRProperty> {
 public:
  explicit CDVRProperty(typename Field::Owner* owner) { owner->AddMemberProperty(this); }
  CDVRProperty(const CDVRProperty&) = delete;
  /// Takes the value and the bindings, and tells nobody. An object is shared: the copy takes a reference of its own.
  CDVRProperty& operator=(const CDVRProperty& source) {
    IDVRPropertyImp<T, IDVRProperty>::operator=(source);
    Store(source.value_);
    return *this;
  }
  /// Gives up the reference that the record holds on its object.
  ~CDVRProperty() override {
    if constexpr (kIsObject) Store(nullptr);
  }

  /// Through the record's getter, which a derived record may replace.
  operator T() const { return Field::Get(Owner()); }

  const char* GetName() const override { return Field::kName; }
  void SetValue(const void* value) override { Field::Set(Owner(), *static_cast<const T*>(value)); }
  void GetValue(void* value) const override { *static_cast<T*>(value) = Field::Get(Owner()); }
  bool Equals(const void* value) const override { return Field::Get(Owner()) == *static_cast<const T*>(value); }
  bool IsObject() const override { return kIsObject; }

  /// The setter, with null for an object of another class.
  void SetObject([[maybe_unused]] IDVRObject* object) override {
    if constexpr (kIsObject) Field::Set(Owner(), DVRObjectCast<std::remove_pointer_t<T>>(object));
  }
  IDVRObject* GetObject() const override {
    if constexpr (kIsObject) return Field::Get(Owner());
    return nullptr;
  }

  void Read(IDVRStream* node, const char* name, IDVRObject* /*owner*/) override {
    if (T value{}; ReadFrom(node, name, value)) Field::Set(Owner(), std::move(value));
  }
  void Write(IDVRStream* node, const char* /*name*/) const override {
    DVRStreamWrite(node, Field::kName, Field::Get(Owner()));
  }
  bool EqualsStream(IDVRStream* node, const char* name) const override {
    T value{};
    return ReadFrom(node, name, value) && Equals(&value);
  }

 private:
  friend typename Field::Owner;

  static constexpr bool kIsObject = std::is_pointer_v<T>;

  /// A string comes back as long as it was written.
  static bool ReadFrom(IDVRStream* node, const char* name, T& value) {
    if (name == nullptr) name = Field::kName;
    if constexpr (std::is_same_v<T, CString>) return DVRStreamReadWhole(node, name, value) != 0;
    return DVRStreamRead(node, name, value) != 0;
  }

  void Store(T value) {
    std::swap(value_, value);
    if constexpr (kIsObject) {
      if (value_ != nullptr) value_->AddRef();
      if (value != nullptr) value->Release();
    }
  }

  void Change(T value) {
    Store(std::move(value));
    this->NotifyBound(&value_);
    if (Owner().IsNotifyEnabled()) RunUnlessRunning(isNotifying, [&] { Owner().OnPropertyChanged(this); });
  }

  static inline bool isNotifying = false;

  /// The record, which holds this property at a fixed place: a record is built by the hundred thousand, and a pointer
  /// to it in each of its properties would make it a third larger.
  typename Field::Owner& Owner() const {
    return *reinterpret_cast<typename Field::Owner*>(const_cast<char*>(reinterpret_cast<const char*>(this)) -
                                                     Field::Offset());
  }

  T value_{};
};

}  // namespace dqv

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are names and types.

/// In a `CDVRDataObject`: declares the `int` or `CString` property `X` with its `GetX` and `SetX`.
#define DQV_PROPERTY(T, X)                                                     \
  virtual T Get##X() const { return X.value_; }                                \
  virtual void Set##X(T value) { X.Change(std::move(value)); }                 \
  struct X##Field {                                                            \
    using Owner = Record;                                                      \
    static constexpr const char* kName = #X;                                   \
    static T Get(const Owner& owner) { return owner.Get##X(); }                \
    static void Set(Owner& owner, T value) { owner.Set##X(std::move(value)); } \
    /* A member of the record's own part, which lies alike in every object. */ \
    static std::size_t Offset() {                                              \
      _Pragma("GCC diagnostic push");                                          \
      _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"");                \
      return offsetof(Owner, X);                                               \
      _Pragma("GCC diagnostic pop");                                           \
    }                                                                          \
  };                                                                           \
  using property_getter_Set##X = dqv::CDVRProperty<X##Field, T>;               \
  property_getter_Set##X X = property_getter_Set##X(this)

/// A list, of which `SetX` takes a reference that a later `SetX` or the end of the record gives up. `InitX` stores the
/// bare pointer, with no counting and no notification.
#define DQV_LIST_PROPERTY(List, X)                      \
  DQV_PROPERTY(List*, X);                               \
  virtual void Init##X(List* list) { X.value_ = list; } \
  static_assert(std::is_base_of_v<dqv::IDVRObject, List>)

// NOLINTEND(bugprone-macro-parentheses)
