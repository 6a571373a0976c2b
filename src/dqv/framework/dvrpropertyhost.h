#pragma once

#include <string>
#include <vector>

#include "dqv/framework/dvrobject.h"

namespace dqv {

/// One named, typed field of a record. Every `value` points at a `CString`, an `int` or a list pointer, whichever the
/// property holds.
class DQV_API IDVRProperty : public virtual IDVRInterface {
 public:
  virtual const char* GetName() const = 0;
  virtual void SetValue(const void* value) = 0;
  /// For a list property; an object of another class sets it to null. The record then owns the object, as it owns what
  /// it loads, and releases it when it ends.
  virtual void SetObject(IDVRObject* object) = 0;
  virtual void GetValue(void* value) const = 0;
  virtual IDVRObject* GetObject() const = 0;
  /// A null name stands for the property's own. A value that the node lacks changes nothing.
  virtual void Read(IDVRStream* node, const char* name, IDVRObject* owner) = 0;
  /// Always writes under the property's own name.
  virtual void Write(IDVRStream* node, const char* name) const = 0;
  virtual bool EqualsStream(IDVRStream* node, const char* name) const = 0;
  virtual bool Equals(const void* value) const = 0;
  /// Pushes the present value, and every later one, to a property of the same type. Unbind it before it dies.
  virtual void Bind(IDVRProperty* other) = 0;
  /// Removes one binding of that property, or all bindings for null.
  virtual void Unbind(IDVRProperty* other) = 0;
  virtual void NotifyBound(const void* value) = 0;
  virtual bool IsObject() const = 0;
};

/// A table of properties by exact name. An operation on a name that it lacks does nothing.
class DQV_API IDVRPropertyHost : public virtual IDVRInterface {
 public:
  virtual int GetPropertyCount() const = 0;
  /// Null after the last. The host has one cursor, so walks cannot nest.
  virtual IDVRProperty* GetFirstProperty() = 0;
  virtual IDVRProperty* GetNextProperty() = 0;
  /// Replaces an entry of that name and returns 1. The property is not owned.
  virtual int AddProperty(const char* name, IDVRProperty* property) = 0;
  virtual IDVRProperty* FindProperty(const char* name) const = 0;
  virtual void SetPropertyValue(const char* name, const void* value) = 0;
  virtual void GetPropertyValue(const char* name, void* value) const = 0;
  /// Values set here are pushed to the other property.
  virtual void BindProperty(const char* name, IDVRPropertyHost* otherHost, const char* otherName) = 0;
  virtual void BindPropertyTo(const char* name, IDVRProperty* other) = 0;
  virtual void UnbindProperty(const char* name, IDVRProperty* other) = 0;
  virtual void EnableNotify(bool isEnabled) = 0;
  virtual bool IsNotifyEnabled() const = 0;
  /// A hook for derived classes, called after each set while notification is on. Setting the same property again from
  /// inside it, on any record of the class, does not call it a second time.
  virtual void OnPropertyChanged(IDVRProperty* property) = 0;
};

template <class Base>
class DQV_API IDVRPropertyHostImp : public Base {
 public:
  IDVRPropertyHostImp() = default;
  IDVRPropertyHostImp(const IDVRPropertyHostImp&) = delete;
  /// The table keeps naming this object's own properties.
  IDVRPropertyHostImp& operator=(const IDVRPropertyHostImp& source) {
    isNotifyEnabled_ = source.isNotifyEnabled_;
    return *this;
  }

  int GetPropertyCount() const override { return static_cast<int>(properties_.size()); }
  IDVRProperty* GetFirstProperty() override;
  IDVRProperty* GetNextProperty() override;
  int AddProperty(const char* name, IDVRProperty* property) override;
  IDVRProperty* FindProperty(const char* name) const override;
  void SetPropertyValue(const char* name, const void* value) override;
  void GetPropertyValue(const char* name, void* value) const override;
  void BindProperty(const char* name, IDVRPropertyHost* otherHost, const char* otherName) override;
  void BindPropertyTo(const char* name, IDVRProperty* other) override;
  void UnbindProperty(const char* name, IDVRProperty* other) override;
  void EnableNotify(bool isEnabled) override { isNotifyEnabled_ = isEnabled; }
  bool IsNotifyEnabled() const override { return isNotifyEnabled_; }
  void OnPropertyChanged(IDVRProperty* /*property*/) override {}

  /// For a record's own members, whose names are known to differ: no search and no copy of the name.
  void AddMemberProperty(IDVRProperty* property);

 private:
  std::size_t PositionOf(const char* name) const;

  std::vector<IDVRProperty*> properties_;
  /// By position, and empty until `AddProperty` is used; where there is none the property's own name counts.
  std::vector<std::string> givenNames_;
  unsigned cursor_ = 0;
  bool isNotifyEnabled_ = false;
};

extern template class IDVRPropertyHostImp<IDVRPropertyHost>;

}  // namespace dqv
