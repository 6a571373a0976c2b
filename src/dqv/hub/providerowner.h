#pragma once

#include <memory>
#include <utility>

#include "dqv/hub/provider.h"

namespace dqv {

class DQV_API CProviderOwnerBase {
 public:
  virtual ~CProviderOwnerBase() = default;
};

/// Owns a provider and passes calls on to it; without one they answer 0 or null. It has no lock, and cannot be copied.
template <class T>
class DQV_API CProviderOwner : public CProviderOwnerBase {
 public:
  CProviderOwner() = default;
  CProviderOwner(const CProviderOwner&) = delete;
  CProviderOwner& operator=(const CProviderOwner&) = delete;
  ~CProviderOwner() override = default;

  virtual T* GetProvider() { return provider_.get(); }
  /// Takes the provider over. The earlier one is not deleted: it becomes the caller's.
  virtual void SetProvider(T* provider) {
    (void)provider_.release();
    provider_.reset(provider);
  }
  virtual CProviderBase* GetParentProvider() { return Forward(&T::GetParentProvider); }
  virtual CProviderOwner* GetParentOwner() { return nullptr; }
  virtual DWORD GetProviderSupport(int first, int second) { return Forward(&T::GetProviderSupport, first, second); }

  /// The two folder messages stay with the owner, and answer 0.
  virtual int SendProviderMessage(int message, int first, int second, std::intptr_t value) {
    if (message != kMessageConfigFolder && message != kMessageTempFolder) {
      return Forward(&T::SendProviderMessage, message, first, second, value);
    }
    (message == kMessageConfigFolder ? configFolder_ : tempFolder_) = reinterpret_cast<const char*>(value);
    return 0;
  }
  virtual int GetProviderMessage(int message, int& first, int& second, int& value) {
    return Forward(&T::GetProviderMessage, message, first, second, value);
  }
  virtual int SetMosaicsPara(DWORD index, CRect* area, DWORD flags, LONG first, LONG second, LONG third) {
    return Forward(&T::SetMosaicsPara, index, area, flags, first, second, third);
  }
  virtual int GetMosaicsPara(DWORD index, CRect* area, DWORD& flags, LONG& first, LONG& second, LONG& third) {
    return Forward(&T::GetMosaicsPara, index, area, flags, first, second, third);
  }
  virtual int SetMosaicsMode(DWORD index, LONG mode) { return Forward(&T::SetMosaicsMode, index, mode); }
  virtual int SetScalePara(DWORD index, CRect* source, DWORD first, DWORD second, HWND window, CRect* target) {
    return Forward(&T::SetScalePara, index, source, first, second, window, target);
  }

  CString GetConfigFolder() const { return configFolder_; }
  CString GetTempFolder() const { return tempFolder_; }

 protected:
  explicit CProviderOwner(std::unique_ptr<T> provider) : provider_(std::move(provider)) {}

  template <class Operation, class... Arguments>
  auto Forward(Operation operation, Arguments&&... arguments) {
    T* const provider = GetProvider();
    using Result = decltype((provider->*operation)(arguments...));
    return provider != nullptr ? (provider->*operation)(arguments...) : Result{};
  }

 private:
  CString configFolder_;
  CString tempFolder_;
  std::unique_ptr<T> provider_;  // Last, so that it goes first.
};

}  // namespace dqv
