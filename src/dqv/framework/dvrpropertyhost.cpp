#include "dqv/framework/dvrpropertyhost.h"

#include <string_view>
#include <unordered_map>

#include "dqv/framework/dvrproperty.h"
#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {
namespace {

constinit Mutex bindingMutex;
std::unordered_map<const void*, std::unique_ptr<DVRBindings>>& BindingEntries() REQUIRES(bindingMutex) {
  static auto* entries = new std::unordered_map<const void*, std::unique_ptr<DVRBindings>>;  // Outlives every record.
  static const RenewedInForkChild renewal(bindingMutex);
  return *entries;
}

}  // namespace

std::atomic<std::size_t> DVRBindingTable::count_ = 0;

DVRBindings* DVRBindingTable::Find(const void* property, bool isMade) {
  const MutexLock lock(bindingMutex);
  auto& entries = BindingEntries();
  if (const auto found = entries.find(property); found != entries.end()) return found->second.get();
  if (!isMade) return nullptr;
  DVRBindings* made = entries.emplace(property, std::make_unique<DVRBindings>()).first->second.get();
  count_.store(entries.size(), std::memory_order_relaxed);
  return made;
}

void DVRBindingTable::Forget(const void* property) {
  const MutexLock lock(bindingMutex);
  auto& entries = BindingEntries();
  if (entries.erase(property) != 0) count_.store(entries.size(), std::memory_order_relaxed);
}

template <class Base>
std::size_t IDVRPropertyHostImp<Base>::PositionOf(const char* name) const {
  for (std::size_t at = 0; name != nullptr && at < properties_.size(); ++at) {
    if (std::string_view(name) == (at < givenNames_.size() ? givenNames_[at] : properties_[at]->GetName())) return at;
  }
  return properties_.size();
}

template <class Base>
IDVRProperty* IDVRPropertyHostImp<Base>::GetFirstProperty() {
  cursor_ = 0;
  return properties_.empty() ? nullptr : properties_[0];
}

template <class Base>
IDVRProperty* IDVRPropertyHostImp<Base>::GetNextProperty() {
  return cursor_ + 1 < properties_.size() ? properties_[++cursor_] : nullptr;
}

template <class Base>
void IDVRPropertyHostImp<Base>::AddMemberProperty(IDVRProperty* property) {
  // A large fleet builds records by the hundred thousand, so each gets at most two allocations.
  if (properties_.size() == properties_.capacity())
    properties_.reserve(properties_.empty() ? 4 : 4 * properties_.size());
  properties_.push_back(property);
}

template <class Base>
int IDVRPropertyHostImp<Base>::AddProperty(const char* name, IDVRProperty* property) {
  if (name == nullptr || property == nullptr) return 0;
  while (givenNames_.size() < properties_.size()) givenNames_.emplace_back(properties_[givenNames_.size()]->GetName());
  if (const std::size_t at = PositionOf(name); at < properties_.size()) {
    properties_[at] = property;
  } else {
    givenNames_.emplace_back(name);
    properties_.push_back(property);
  }
  return 1;
}

template <class Base>
IDVRProperty* IDVRPropertyHostImp<Base>::FindProperty(const char* name) const {
  const std::size_t at = PositionOf(name);
  return at < properties_.size() ? properties_[at] : nullptr;
}

template <class Base>
void IDVRPropertyHostImp<Base>::SetPropertyValue(const char* name, const void* value) {
  if (IDVRProperty* property = FindProperty(name)) property->SetValue(value);
}

template <class Base>
void IDVRPropertyHostImp<Base>::GetPropertyValue(const char* name, void* value) const {
  if (const IDVRProperty* property = FindProperty(name)) property->GetValue(value);
}

template <class Base>
void IDVRPropertyHostImp<Base>::BindProperty(const char* name, IDVRPropertyHost* otherHost, const char* otherName) {
  if (otherHost != nullptr) BindPropertyTo(name, otherHost->FindProperty(otherName));
}

template <class Base>
void IDVRPropertyHostImp<Base>::BindPropertyTo(const char* name, IDVRProperty* other) {
  if (IDVRProperty* property = FindProperty(name)) property->Bind(other);
}

template <class Base>
void IDVRPropertyHostImp<Base>::UnbindProperty(const char* name, IDVRProperty* other) {
  if (IDVRProperty* property = FindProperty(name)) property->Unbind(other);
}

template class IDVRPropertyHostImp<IDVRPropertyHost>;

}  // namespace dqv
