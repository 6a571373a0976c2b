#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/filecalls.h"
#include "dqv/platform/base/internal/fork.h"
#include "dqv/platform/base/internal/positionindex.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"
#include "dqv/platform/base/mutex.h"
#include "dqv/platform/base/path.h"

namespace dqv {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kLineEnd = "\r\n";
/// How many keys ahead the memory of a key index is asked for.
constexpr std::size_t kPrefetchDistance = 16;

bool StaysInLine(std::string_view text) { return text.find_first_of("\r\n\0"sv) == npos; }

bool IsSoundSection(std::string_view name) {
  // Looking at the finished header also catches a dangling lead byte, which would swallow the bracket.
  return StaysInLine(name) && FindChar(std::string(name) + ']', ']') == name.size();
}

bool IsSoundValue(const ProfileValue& entry) {
  const std::string_view key = Trimmed(entry.key);
  return !key.empty() && key[0] != '[' && key[0] != ';' && key.find('=') == npos && StaysInLine(entry.key) &&
         StaysInLine(entry.value);
}

std::string HeaderLine(std::string_view section) { return FormatText("[%s]%s", {Trimmed(section), kLineEnd}); }

/// Appends, so that a table's lines are made without a text for each.
void AppendEntryLine(std::string& lines, std::string_view key, std::string_view value) {
  lines.append(Trimmed(key)).append(1, '=').append(value).append(kLineEnd);
}

std::string_view Between(const char* first, const char* last) {
  return {first, static_cast<std::size_t>(last - first)};
}

/// From the header to the last entry. Comments below that belong to whatever follows.
std::string_view LinesOf(const Profile::Section& section) {
  return Between(section.header.begin(),
                 (section.entries.empty() ? section.header : section.entries.back().line).end());
}

/// The profile's text with `part`, a view into it, replaced.
std::string Replaced(const Profile& profile, std::string_view part, std::string_view replacement) {
  const std::string_view text = profile.Text();
  return std::string(Between(text.begin(), part.begin())).append(replacement).append(Between(part.end(), text.end()));
}

/// The profile's text with `lines` added after `part`, whose own last line may lack its end.
std::string WithLinesAfter(const Profile& profile, std::string_view part, std::string_view lines) {
  const bool isOpen = !part.empty() && part.back() != '\n' && part.back() != '\r';
  return Replaced(profile, part.substr(part.size()), std::string(isOpen ? kLineEnd : "").append(lines));
}

/// A part of the profile's text, a view into it, and what takes its place, which lives as long as the change.
struct Change {
  std::string_view part;
  std::string_view replacement;
};

/// Lines to add at a place in the profile's text, written straight into the changed text: a table's worth of them
/// would otherwise be made once more as a text of their own.
struct Insertion {
  const char* at = nullptr;
  std::size_t size = 0;
  std::function<void(std::string&)> append;
};

/// The profile's text with every change made and the lines inserted after the changes that begin before them. Changes
/// must not overlap.
std::string Changed(const Profile& profile, std::vector<Change> changes, const Insertion& insertion) {
  const auto start = [](const Change& change) { return change.part.begin(); };
  if (!std::ranges::is_sorted(changes, std::less<>(), start)) std::ranges::stable_sort(changes, std::less<>(), start);
  const std::string_view text = profile.Text();
  std::size_t size = text.size() + insertion.size;
  for (const Change& change : changes) size += change.replacement.size();
  std::string changed;
  changed.reserve(size);
  const char* copied = text.begin();
  bool isInserted = insertion.at == nullptr;
  const auto insertUpTo = [&](const char* end) {
    if (isInserted || insertion.at > end) return;
    changed.append(Between(copied, insertion.at));
    insertion.append(changed);
    copied = insertion.at;
    isInserted = true;
  };
  for (const Change& change : changes) {
    insertUpTo(change.part.begin());
    changed.append(Between(copied, change.part.begin())).append(change.replacement);
    copied = change.part.end();
  }
  insertUpTo(text.end());
  return changed.append(Between(copied, text.end()));
}

/// Finds the line of a key: ignoring case as a lookup does, or exactly as the readers of a table do, in every section
/// of the name, the first line of a key counting.
class KeyLines {
 public:
  KeyLines(const Profile& profile, std::string_view section, KeyMatch match)
      : profile_(profile), section_(section), match_(match), plain_(profile.FindPlainSection(section)) {
    if (plain_ != nullptr || match != KeyMatch::Exactly) return;
    for (const Profile::Section& candidate : profile.Sections()) {
      if (!EqualsNoCase(candidate.name, Trimmed(section))) continue;
      for (const Profile::Entry& entry : candidate.entries) {
        if (!entry.key.empty()) exactLines_.emplace(entry.key, &entry);
      }
    }
  }

  const Profile::Entry* Find(std::string_view key) {
    key = Trimmed(key);
    if (plain_ == nullptr) {
      if (match_ == KeyMatch::IgnoringCase) return profile_.FindEntry(section_, key);
      const auto found = exactLines_.find(key);
      return found == exactLines_.end() ? nullptr : found->second;
    }
    // In a section without twins every key has one line. Keys given in file order are found on the next line, which is
    // taken only when its own key matches: a key never gets the line of another.
    const std::span<const Profile::Entry> entries = plain_->entries;
    const Profile::Entry* line = next_ < entries.size() && Matches(entries[next_].key, key)
                                     ? &entries[next_]
                                     : profile_.FindEntry(section_, key);
    if (line == nullptr || !Matches(line->key, key)) return nullptr;
    next_ = static_cast<std::size_t>(line - entries.data()) + 1;
    return line;
  }

 private:
  bool Matches(std::string_view lineKey, std::string_view key) const {
    return match_ == KeyMatch::Exactly ? lineKey == key : EqualsNoCase(lineKey, key);
  }

  const Profile& profile_;
  std::string_view section_;
  KeyMatch match_;
  const Profile::Section* plain_;
  std::size_t next_ = 0;
  std::unordered_map<std::string_view, const Profile::Entry*> exactLines_;
};

/// The profile's text with every value set, as if they were set one after the other: a later value of the same key
/// wins. The file is parsed once, whatever the number of values.
std::string WithValues(const Profile& profile, std::string_view section, const std::vector<ProfileValue>& values,
                       KeyMatch match) {
  // Of each new key, the value that first gave it, whose spelling it keeps, and the one that gave it last.
  struct NewEntry {
    std::uint32_t keyAt;
    std::uint32_t valueAt;
  };
  std::vector<NewEntry> newEntries;
  std::vector<Change> changes;
  {  // What finds the lines goes before the changed text is made, which can then take its memory.
    KeyLines keyLines(profile, section, match);
    std::vector<std::pair<const Profile::Entry*, std::string_view>> lineValues;
    PositionIndex newKeys(match == KeyMatch::Exactly);
    const auto newKeyAt = [&](std::size_t at) { return Trimmed(values[newEntries[at].keyAt].key); };
    for (std::size_t at = 0; at < values.size(); ++at) {
      const ProfileValue& value = values[at];
      if (at + kPrefetchDistance < values.size()) newKeys.Prefetch(Trimmed(values[at + kPrefetchDistance].key));
      const Profile::Entry* entry = keyLines.Find(value.key);
      if (entry == nullptr) {
        if (newEntries.empty()) newKeys.Reserve(values.size());
        const std::size_t position = newKeys.Add(Trimmed(value.key), newEntries.size(), newKeyAt);
        if (position == newEntries.size()) {
          newEntries.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at)});
        } else {
          newEntries[position].valueAt = static_cast<std::uint32_t>(at);
        }
      } else {
        if (lineValues.empty()) lineValues.reserve(values.size() - at);
        lineValues.emplace_back(entry, value.value.Bytes());
      }
    }
    // In file order, the last value of each line counting. Values given in file order are so already.
    const auto byLine = [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); };
    if (!std::ranges::is_sorted(lineValues, byLine)) std::ranges::stable_sort(lineValues, byLine);

    changes.reserve(lineValues.size());
    for (std::size_t at = 0; at < lineValues.size(); ++at) {
      const auto& [entry, value] = lineValues[at];
      if (at + 1 < lineValues.size() && lineValues[at + 1].first == entry) continue;  // A later value wins.
      if (entry->value == value) continue;                                            // Its line stays as it stands.
      const std::string_view line = entry->line.substr(0, entry->line.find_first_of(kLineEnd));
      changes.push_back({line.substr(line.find('=') + 1), value});
    }
  }
  Insertion insertion;
  if (!newEntries.empty()) {
    const Profile::Section* found = profile.FindSection(section);
    const std::string_view after = found != nullptr ? LinesOf(*found) : profile.Text();
    const bool isOpen = !after.empty() && after.back() != '\n' && after.back() != '\r';
    std::string head = std::string(isOpen ? kLineEnd : "").append(found != nullptr ? "" : HeaderLine(section));
    insertion.at = after.end();
    insertion.size = head.size();
    for (const NewEntry& entry : newEntries) {
      insertion.size +=
          Trimmed(values[entry.keyAt].key).size() + 1 + values[entry.valueAt].value.Bytes().size() + kLineEnd.size();
    }
    insertion.append = [&, head = std::move(head)](std::string& text) {
      text.append(head);
      for (const NewEntry& entry : newEntries) {
        AppendEntryLine(text, values[entry.keyAt].key, values[entry.valueAt].value);
      }
    };
  }
  return Changed(profile, std::move(changes), insertion);
}

/// Every section of that name goes, since a later twin would otherwise take the first one's place.
std::string WithSection(const Profile& profile, std::string_view name, std::string_view entryLines) {
  const Profile::Section* first = profile.FindSection(name);
  if (first == nullptr) {
    if (entryLines.empty()) return std::string(profile.Text());
    return WithLinesAfter(profile, profile.Text(), HeaderLine(name).append(entryLines));
  }
  std::string text;
  const char* copied = profile.Text().begin();
  for (const Profile::Section& section : profile.Sections()) {
    if (!EqualsNoCase(section.name, first->name)) continue;
    text += Between(copied, section.header.begin());
    if (&section == first && !entryLines.empty()) text.append(HeaderLine(section.name)).append(entryLines);
    copied = LinesOf(section).end();
  }
  return text.append(Between(copied, profile.Text().end()));
}

/// Reads, edits and saves with every other writer shut out. The lock is on the folder, because a save gives the file a
/// new inode, and a lock on the old one would exclude nobody.
bool Edit(const CString& path, const std::function<std::string(const Profile&)>& edit) {
  static Mutex mutex;                              // For file systems without `flock`.
  static const RenewedInForkChild renewal(mutex);  // Held while a whole file is saved.
  const MutexLock lock(mutex);
  const std::filesystem::path target = SaveTargetOf(path).str();
  const FileCalls& calls = TheFileCalls();
  const Descriptor folder(calls.open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY, 0));
  if (!folder.IsOpen()) return false;
  while (calls.flock(folder.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }

  std::optional<std::string> text = PathExists(path) ? ReadWholeFile(path) : "";
  bool saved = false;
  if (text) {
    const Profile profile(std::move(*text));
    const std::string edited = edit(profile);
    saved = edited == profile.Text() || SaveFile(path, edited);
  }
  const int error = errno;
  calls.flock(folder.Get(), LOCK_UN);  // Closing would not do if another thread has forked meanwhile.
  errno = error;
  return saved;
}

/// False, with EINVAL, when a name or value would break out of its line.
bool AreSound(std::string_view section, const std::vector<ProfileValue>& values) {
  if (IsSoundSection(section) && std::ranges::all_of(values, IsSoundValue)) return true;
  errno = EINVAL;
  return false;
}

}  // namespace

bool WriteProfileValue(const CString& path, std::string_view section, std::string_view key, std::string_view value) {
  return WriteProfileValues(path, section, {{key, value}});
}

bool WriteProfileValues(const CString& path, std::string_view section, const std::vector<ProfileValue>& values,
                        KeyMatch match) {
  if (!AreSound(section, values)) return false;
  return Edit(path, [&](const Profile& profile) { return WithValues(profile, section, values, match); });
}

bool DeleteProfileKey(const CString& path, std::string_view section, std::string_view key) {
  return Edit(path, [&](const Profile& profile) {
    const std::string_view text = profile.Text();
    std::string kept;
    const char* copied = text.begin();
    for (const Profile::Entry& entry : profile.Entries(section)) {
      if (entry.key.empty() || !EqualsNoCase(entry.key, Trimmed(key))) continue;
      kept += Between(copied, entry.line.begin());
      copied = entry.line.end();
    }
    return kept.append(Between(copied, text.end()));
  });
}

bool DeleteProfileSection(const CString& path, std::string_view section) {
  return Edit(path, [&](const Profile& profile) { return WithSection(profile, section, ""); });
}

bool ReplaceProfileSection(const CString& path, std::string_view section, const std::vector<ProfileValue>& values) {
  if (!AreSound(section, values)) return false;
  std::string lines;
  for (const ProfileValue& value : values) AppendEntryLine(lines, value.key, value.value);
  return Edit(path, [&](const Profile& profile) { return WithSection(profile, section, lines); });
}

}  // namespace dqv
