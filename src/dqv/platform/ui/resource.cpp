/*
 * Keeps registered resources in one table for the whole process, keyed by module, name and type.
 * Names and types are first reduced to one spelling, so that registration and lookup agree on the
 * key.
 */
#include "dqv/platform/ui/resource.h"

#include <map>
#include <tuple>

#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"

namespace dqv {
namespace {

struct ResourceTable {
  Mutex mutex;
  std::map<std::tuple<HINSTANCE, CString, CString>, std::shared_ptr<const std::string>> entries GUARDED_BY(mutex);
};

ResourceTable& Resources() {
  // Never destroyed, so static objects can still use it while the program ends.
  static ResourceTable& table = []() -> ResourceTable& {
    auto* made = new ResourceTable;
    KeepWholeAcrossFork(made->mutex);
    return *made;
  }();
  return table;
}

}  // namespace

// The number 7 gives the key "#7", the same as the text "#7".
ResourceName::ResourceName(UINT number) : key(Formatted("#%u", number)) {}

ResourceName::ResourceName(const char* text) : key(ToUpper(CString(text))) {}

void RegisterResource(HINSTANCE module, const ResourceName& name, const ResourceName& type, std::string_view bytes) {
  ResourceTable& table = Resources();
  const MutexLock lock(table.mutex);
  // Puts a new string in place instead of changing the old one, so a caller still holding the
  // earlier bytes keeps them intact.
  table.entries[{module, name.key, type.key}] = std::make_shared<const std::string>(bytes);
}

std::shared_ptr<const std::string> FindResource(HINSTANCE module, const ResourceName& name, const ResourceName& type) {
  ResourceTable& table = Resources();
  const MutexLock lock(table.mutex);
  const auto found = table.entries.find({module, name.key, type.key});
  return found != table.entries.end() ? found->second : nullptr;
}

}  // namespace dqv
