#include "dqv/platform/base/internal/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"

namespace dqv {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t npos = std::string_view::npos;

/// How many keys ahead the memory of a key index is asked for.
constexpr std::size_t kPrefetchDistance = 16;

std::string_view Unquoted(std::string_view value) {
  const bool isQuoted = value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
  return isQuoted ? value.substr(1, value.size() - 2) : value;
}

/// What `stat` can tell about which content a file has.
struct FileVersion {
  explicit FileVersion(const struct stat& status)
      : device(status.st_dev),
        inode(status.st_ino),
        size(status.st_size),
        changed(std::chrono::seconds(status.st_ctim.tv_sec) + std::chrono::nanoseconds(status.st_ctim.tv_nsec)) {}
  bool operator==(const FileVersion&) const = default;

  /// File times advance in ticks, so a file that changed just now can change again and keep its version.
  bool IsSettled() const {
    const auto tick = changed % 1s == 0ns ? 2000ms : 50ms;
    return std::chrono::system_clock::now().time_since_epoch() > changed + tick;
  }

  dev_t device;
  ino_t inode;
  off_t size;
  std::chrono::nanoseconds changed;
};

class ProfileCache {
 public:
  ProfileCache() { KeepWholeAcrossFork(mutex_); }

  static ProfileCache& Instance() {
    // Never destroyed: workers may read settings while the process ends.
    static ProfileCache& cache = *new ProfileCache;
    return cache;
  }

  /// A file that cannot be read for a moment, as when the process is out of descriptors, gives what it held when it
  /// was last read, not nothing: settings that vanished would cost the files written from them their entries.
  std::shared_ptr<const Profile> Read(const CString& path) {
    struct stat status {};
    const FileCalls& calls = TheFileCalls();
    if (calls.stat(ToExactNativePath(path).c_str(), &status) != 0 &&
        calls.stat(ToNativePath(path).c_str(), &status) != 0) {
      return IsGone(errno) ? empty_ : LastRead(path);
    }
    const FileVersion version(status);
    std::shared_ptr<const Profile> profile;
    {
      const MutexLock lock(mutex_);
      if (const auto found = files_.find(path); found != files_.end()) {
        if (found->second.isSettled && found->second.version == version) return found->second.profile;
        profile = found->second.profile;
      }
    }

    const bool isSettled = version.IsSettled();
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return IsGone(errno) || !profile ? empty_ : profile;
    if (!profile || profile->Text() != *text) profile = std::make_shared<Profile>(std::move(*text));

    const MutexLock lock(mutex_);
    if (files_.size() >= kMostFiles) files_.clear();
    files_.insert_or_assign(path, File{version, isSettled, profile});
    return profile;
  }

 private:
  static constexpr std::size_t kMostFiles = 64;

  static bool IsGone(int error) { return error == ENOENT || error == ENOTDIR; }

  std::shared_ptr<const Profile> LastRead(const CString& path) {
    const MutexLock lock(mutex_);
    const auto found = files_.find(path);
    return found != files_.end() ? found->second.profile : empty_;
  }

  struct File {
    FileVersion version;
    bool isSettled;
    std::shared_ptr<const Profile> profile;
  };

  const std::shared_ptr<const Profile> empty_ = std::make_shared<Profile>("");
  Mutex mutex_;
  std::unordered_map<CString, File> files_ GUARDED_BY(mutex_);
};

}  // namespace

Profile::Profile(std::string text) : text_(std::move(text)) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view rest = text_;
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  // An entry for each line at most, so the list is made at its full size at once rather than in copies that double.
  // Lines that end in a lone CR are not counted; a file of them grows the list as it goes.
  entries_.reserve(static_cast<std::size_t>(std::ranges::count(rest, '\n')) + 1);
  while (!rest.empty()) {
    const auto* lineEnd = std::ranges::find_if(rest, [](char c) { return c == '\r' || c == '\n'; });
    const auto length = static_cast<std::size_t>(lineEnd - rest.begin());
    const std::string_view line = rest.substr(0, length + (rest.substr(length).starts_with("\r\n") ? 2 : 1));
    AddLine(line);
    rest.remove_prefix(line.size());
  }
  // Blank lines and comments took room that would stay unused.
  if (entries_.capacity() > 2 * entries_.size() + 1024) entries_.shrink_to_fit();
  for (std::size_t at = 0; at < sections_.size(); ++at) {
    const std::size_t end = at + 1 < sections_.size() ? sectionStarts_[at + 1] : entries_.size();
    sections_[at].entries = std::span<const Entry>(entries_).subspan(sectionStarts_[at], end - sectionStarts_[at]);
  }
  sectionStarts_ = {};
  // Indexed once every entry stands, so that each index is made at its full size at once.
  for (Section& section : sections_) {
    section.keys.Reserve(section.entries.size());
    const auto keyAt = [&section](std::size_t at) { return section.entries[at].key; };
    for (std::size_t position = 0; position < section.entries.size(); ++position) {
      if (position + kPrefetchDistance < section.entries.size()) {
        section.keys.Prefetch(section.entries[position + kPrefetchDistance].key);
      }
      const std::string_view key = section.entries[position].key;
      if (!key.empty() && section.keys.Add(key, position, keyAt) != position) section.hasRepeatedKey = true;
    }
  }
}

void Profile::AddLine(std::string_view line) {
  const std::string_view content = Trimmed(line);
  if (content.empty() || content[0] == ';') return;

  if (const std::size_t close = content[0] == '[' ? FindChar(content, ']') : npos; close != npos) {
    const std::string_view name = Trimmed(content.substr(1, close - 1));
    const std::size_t position = sections_.size();
    sections_.push_back({.name = name, .header = line});
    sectionStarts_.push_back(entries_.size());
    if (sectionIndex_.Add(name, position, [this](std::size_t at) { return sections_[at].name; }) != position) {
      repeatedSections_.push_back(name);
    }
    return;
  }
  if (sections_.empty()) return;

  Entry entry{.key = {}, .value = {}, .line = line};
  if (const std::size_t equals = content.find('='); equals != npos) {
    entry.key = Trimmed(content.substr(0, equals));
    entry.value = Unquoted(Trimmed(content.substr(equals + 1)));
  }
  entries_.push_back(entry);
}

const Profile::Section* Profile::FindSection(std::string_view name) const {
  const std::size_t found = sectionIndex_.Find(Trimmed(name), [this](std::size_t at) { return sections_[at].name; });
  return found == PositionIndex::npos ? nullptr : &sections_[found];
}

const Profile::Section* Profile::FindPlainSection(std::string_view name) const {
  const Section* found = FindSection(name);
  if (found == nullptr || found->hasRepeatedKey) return nullptr;
  const bool isRepeated =
      std::ranges::any_of(repeatedSections_, [&](std::string_view other) { return EqualsNoCase(other, found->name); });
  return isRepeated ? nullptr : found;
}

const Profile::Entry* Profile::FindEntry(std::string_view section, std::string_view key) const {
  const Section* owner = FindSection(section);
  if (owner == nullptr) return nullptr;
  const std::size_t found = owner->keys.Find(Trimmed(key), [owner](std::size_t at) { return owner->entries[at].key; });
  return found == PositionIndex::npos ? nullptr : &owner->entries[found];
}

std::span<const Profile::Entry> Profile::Entries(std::string_view section) const {
  const Section* found = FindSection(section);
  return found == nullptr ? std::span<const Entry>() : found->entries;
}

std::shared_ptr<const Profile> ReadProfile(const CString& path) { return ProfileCache::Instance().Read(path); }

bool NoteIfUnread(const CString& path, const Profile& profile) {
  if (!profile.Text().empty()) return true;
  // Any text parses, so a file that shows none but has some could not be read.
  const std::optional<std::string> text = ReadWholeFile(path);
  if (text ? text->empty() : errno == ENOENT) return true;
  NoteUnreadFile(path, text ? EIO : errno);
  return false;
}

}  // namespace dqv
