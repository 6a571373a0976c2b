#pragma once

#include <memory>
#include <string>

#include "dqv/platform/base/types.h"
#include "dqv/platform/base/utf8text.h"

namespace dqv {

/// The native path of the running program, not of this library.
DQV_API Utf8Text ExecutablePath();
/// That of the process with this number; empty when there is none or it is another user's.
Utf8Text ExecutablePath(const std::string& process);

/// One of our own modules, opened from the folder that holds this library and from nowhere else.
class DQV_API Module {
 public:
  Module() = default;
  /// A module that cannot be opened is traced, and has no functions.
  explicit Module(const char* fileName);
  /// Without the trace line.
  static Module OpenQuietly(const char* fileName);

  bool IsOpen() const { return handle_ != nullptr; }

  /// Null when the module does not export that name.
  template <class Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(FindSymbol(name));
  }

 private:
  struct Closer {
    void operator()(void* handle) const;
  };

  void* FindSymbol(const char* name) const;

  std::unique_ptr<void, Closer> handle_;
};

}  // namespace dqv
