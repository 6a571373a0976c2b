#pragma once

#include "dqv/framework/zezevi.h"

namespace dqv {

/// The manager of the module ZEZEVI.CORE, which is opened once, from beside the library. Null when the module is
/// missing; the library then works, except that it cannot load or save framework files.
DQV_API IZEZEVIMgr* GetLIBMgr();

/// Looks only in the named library. Without a library name it asks the local one by class name, and then every library
/// of the manager with the selector.
DQV_API IDVRClassObject* FindClassObject(const char* className, const char* libraryName, int selector);

/// A new instance, whose one reference the caller holds; null for an unknown class.
DQV_API IDVRObject* CreateObject(const char* className, const char* libraryName, int selector);

}  // namespace dqv
