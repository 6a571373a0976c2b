#pragma once

// Class libraries and their manager. The framework module shares this header with us and links nothing of ours.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dqv/framework/dvrobject.h"

namespace dqv {

using DVRString = std::string;

/// A list of class objects, which it does not own.
class DQV_API IZEZEVI : public virtual IDVRInterface {
 public:
  static constexpr int kByName = 0;
  static constexpr int kByAlias = 1;

  /// Deletes a library that was made with `new`. The local library is not.
  virtual void Release() = 0;
  virtual const char* GetName() const = 0;
  virtual const char* GetVersion() const = 0;
  virtual const char* GetDescription() const = 0;
  /// The pairs are crossed, and callers rely on it: `GetParam1` reads what `SetParam2` stored, and the other way round.
  virtual int GetParam1() const = 0;
  virtual int GetParam2() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual void SetVersion(const char* version) = 0;
  virtual void SetDescription(const char* description) = 0;
  virtual void SetParam1(int value) = 0;
  virtual void SetParam2(int value) = 0;
  virtual int GetClassCount() const = 0;
  /// In the order of adding; null after the last.
  virtual IDVRClassObject* GetFirstClass() = 0;
  virtual IDVRClassObject* GetNextClass() = 0;
  /// The first with exactly that name, or for any selector but `kByName` with that alias.
  virtual IDVRClassObject* FindClass(const char* name, int selector) const = 0;
  /// 0 when this very class object is listed already.
  virtual int AddClass(IDVRClassObject* classObject) = 0;
};

/// The framework module's list of libraries, which it does not own.
class DQV_API IZEZEVIMgr : public virtual IDVRInterface {
 public:
  virtual void UnregisterLIB(IZEZEVI* library) = 0;
  /// Null after the last.
  virtual IZEZEVI* GetFirstLIB() = 0;
  virtual IZEZEVI* GetNextLIB() = 0;
  virtual IZEZEVI* FindLIB(const char* name) const = 0;
  virtual int RegisterLIB(IZEZEVI* library) = 0;
};

/// Pointers in the order of adding, each once, with the cursor of a first-and-next walk.
template <class T>
class DQV_API WalkedList {
 public:
  int Add(T* entry) {
    if (entry == nullptr || std::ranges::find(entries_, entry) != entries_.end()) return 0;
    entries_.push_back(entry);
    return 1;
  }
  void Remove(T* entry) { std::erase(entries_, entry); }
  int Count() const { return static_cast<int>(entries_.size()); }

  T* First() { return At(cursor_ = 0); }
  T* Next() { return At(++cursor_); }

  T* Find(const char* text, const char* (T::*textOf)() const) const {
    const auto matches = [&](const T* entry) { return text != nullptr && std::strcmp((entry->*textOf)(), text) == 0; };
    const auto found = std::ranges::find_if(entries_, matches);
    return found != entries_.end() ? *found : nullptr;
  }

 private:
  T* At(std::size_t position) const { return position < entries_.size() ? entries_[position] : nullptr; }

  std::vector<T*> entries_;
  std::size_t cursor_ = 0;
};

template <class Base>
class DQV_API IZEZEVIImp : public Base {
 public:
  void Release() override { delete this; }
  const char* GetName() const override { return name_.c_str(); }
  const char* GetVersion() const override { return version_.c_str(); }
  const char* GetDescription() const override { return description_.c_str(); }
  int GetParam1() const override { return second_; }
  int GetParam2() const override { return first_; }
  void SetName(const char* name) override { name_ = OrEmpty(name); }
  void SetVersion(const char* version) override { version_ = OrEmpty(version); }
  void SetDescription(const char* description) override { description_ = OrEmpty(description); }
  void SetParam1(int value) override { first_ = value; }
  void SetParam2(int value) override { second_ = value; }
  int GetClassCount() const override { return classes_.Count(); }
  IDVRClassObject* GetFirstClass() override { return classes_.First(); }
  IDVRClassObject* GetNextClass() override { return classes_.Next(); }
  IDVRClassObject* FindClass(const char* name, int selector) const override {
    return classes_.Find(name, selector == Base::kByName ? &IDVRClassObject::GetName : &IDVRClassObject::GetAlias);
  }
  int AddClass(IDVRClassObject* classObject) override { return classes_.Add(classObject); }

 private:
  static const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

  DVRString name_;
  DVRString version_ = "1.0";
  DVRString description_;
  int first_ = -1;
  int second_ = 0;
  WalkedList<IDVRClassObject> classes_;
};

/// The library of this project's own classes. It is registered with the manager when there is one.
DQV_API IZEZEVI* GetLocalLIB();

/// The class object of `T`. Building it adds it to the library for good, so it must be a global.
template <class T, class Base>
class DQV_API IDVRClassObjectImp final : public Base {
 public:
  IDVRClassObjectImp(const char* name, const char* alias, IZEZEVI* library = GetLocalLIB())
      : library_(library), name_(name), alias_(alias) {
    library_->AddClass(this);
  }

  IDVRObject* CreateInstance() override { return new (std::nothrow) T; }
  IDVRObject* GetPrototype() override {
    if (!prototype_) prototype_.reset(CreateInstance());
    return prototype_.get();
  }
  IZEZEVI* GetLIB() const override { return library_; }
  const char* GetName() const override { return name_.c_str(); }
  const char* GetAlias() const override { return alias_.c_str(); }

 private:
  IZEZEVI* library_;
  DVRString name_;
  DVRString alias_;
  std::unique_ptr<IDVRObject> prototype_;
};

}  // namespace dqv

/// After a class: declares its class object `s_ClassObject_T`, which `DQV_DEFINE_CLASS_OBJECT` builds in a source file.
#define DQV_CLASS_OBJECT(T)                                                          \
  extern DQV_API dqv::IDVRClassObjectImp<T, dqv::IDVRClassObject> s_ClassObject_##T; \
  inline dqv::IDVRClassObject* ClassObjectOf(const T* /*tag*/) { return &s_ClassObject_##T; }

#define DQV_DEFINE_CLASS_OBJECT(T) dqv::IDVRClassObjectImp<T, dqv::IDVRClassObject> s_ClassObject_##T(#T, #T)
