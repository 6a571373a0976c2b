#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Tells the resources of one module from those of another: any address of the module's own, null for the application.
using HINSTANCE = const void*;

/// The name or type of a resource: a number, or a text whose case does not count. "#7" is the number 7.
struct DQV_API ResourceName {
  ResourceName(UINT number);
  ResourceName(const char* text);
  ResourceName(const CString& text) : ResourceName(text.GetString()) {}

  CString key;
};

inline constexpr UINT RT_BITMAP = 2;

// Any thread may call these.

/// Keeps a copy of the bytes until the same name is registered again.
DQV_API void RegisterResource(HINSTANCE module, const ResourceName& name, const ResourceName& type,
                              std::string_view bytes);
/// Null when nothing was registered so.
DQV_API std::shared_ptr<const std::string> FindResource(HINSTANCE module, const ResourceName& name,
                                                        const ResourceName& type);

}  // namespace dqv
