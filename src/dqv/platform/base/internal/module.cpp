#include "dqv/platform/base/internal/module.h"

#include <dlfcn.h>

#include <filesystem>

#include "dqv/platform/base/trace.h"

namespace dqv {
namespace {

namespace fs = std::filesystem;

fs::path FindOwnFolder() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&FindOwnFolder), &self) == 0) return {};
  std::error_code error;
  return fs::absolute(self.dli_fname, error).parent_path();
}

// Fixed while loading: the loader may know us by a relative path, and the program may change its folder later.
const fs::path ownFolder = FindOwnFolder();

}  // namespace

Utf8Text ExecutablePath() { return ExecutablePath("self"); }

Utf8Text ExecutablePath(const std::string& process) {
  std::error_code error;
  std::string path = fs::read_symlink("/proc/" + process + "/exe", error);
  // The kernel adds this mark once the program has been replaced on disk, as by an update.
  constexpr std::string_view kReplacedMark = " (deleted)";
  if (path.ends_with(kReplacedMark) && !fs::exists(path, error)) path.resize(path.size() - kReplacedMark.size());
  return Utf8Text(std::move(path));
}

Module::Module(const char* fileName) : Module(OpenQuietly(fileName)) {
  if (handle_) return;
  const char* const error = dlerror();
  WriteTrace(Formatted("\nQv_Module: %s ", Utf8ToAnsi(Utf8View(error != nullptr ? error : ""))));
}

Module Module::OpenQuietly(const char* fileName) {
  Module opened;
  if (!ownFolder.empty()) opened.handle_.reset(dlopen((ownFolder / fileName).c_str(), RTLD_NOW | RTLD_LOCAL));
  return opened;
}

void* Module::FindSymbol(const char* name) const { return handle_ ? dlsym(handle_.get(), name) : nullptr; }

void Module::Closer::operator()(void* handle) const { dlclose(handle); }

}  // namespace dqv
