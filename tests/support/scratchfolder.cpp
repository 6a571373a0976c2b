/*
 * Keeps a folder made by `mkdtemp` and works in it through the standard library. Each method joins
 * its name to `root_`, so names must be relative: joining an absolute path would replace the root.
 * Failed reads and writes throw, while errors of the final removal are dropped, as a destructor
 * must not throw.
 */
#include "support/scratchfolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dqv/platform/base/path.h"

namespace dqv::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string name = fs::canonical(fs::temp_directory_path()) / "dqv-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), name);
  root_ = name;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

CString ScratchFolder::Path(const std::string& name) const { return FromNativePath(Utf8View(Native(name))); }

CString ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
  fs::create_directories((root_ / name).parent_path());
  // The flush brings write errors out before the stream is tested; otherwise they could first
  // occur on closing, unnoticed.
  if (!(std::ofstream(root_ / name, std::ios::binary) << bytes << std::flush)) {
    throw std::runtime_error("cannot write " + name);
  }
  return Path(name);
}

std::string ScratchFolder::Read(const std::string& name) const {
  const std::ifstream file(root_ / name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  std::ostringstream bytes;
  // An empty file sets the fail bit of `bytes`, but `str` still returns an empty string.
  bytes << file.rdbuf();
  return bytes.str();
}

// Links are not followed, so a dangling symbolic link counts as present.
bool ScratchFolder::Has(const std::string& name) const { return fs::exists(fs::symlink_status(root_ / name)); }

std::vector<std::string> ScratchFolder::List(const std::string& name) const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_ / name)) {
    // A file `a/b` yields `a/` and `a/b`; a link to a folder gets no slash and is not entered.
    const bool isFolder = fs::is_directory(entry.symlink_status());
    names.push_back(entry.path().lexically_relative(root_ / name).string() + (isFolder ? "/" : ""));
  }
  std::ranges::sort(names);
  return names;
}

}  // namespace dqv::test
