#pragma once

// INI files. Any thread or process may read and write the same file: a read sees a whole earlier or later state, and
// writers lose none of each other's keys.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/internal/positionindex.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {

/// The parsed text of an INI file. It never changes, and every view it hands out lives as long as it does.
///
/// Names ignore ASCII case. Blanks around names and values are dropped, and so is one pair of quotes around a value.
/// Only a leading ';' makes a comment. Of two equal keys or sections the first counts, though lists show both.
class DQV_API Profile {
 public:
  struct Entry {
    std::string_view key;  ///< Empty for a line without '='.
    std::string_view value;
    std::string_view line;  ///< With its line end.
  };

  struct Section {
    std::string_view name;
    std::string_view header;           ///< The line, with its line end.
    std::span<const Entry> entries{};  ///< A part of the profile's one list of entries, in file order.
    PositionIndex keys{};
    /// Whether a key stands in it twice, also in another case.
    bool hasRepeatedKey = false;
  };

  explicit Profile(std::string text);
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  std::string_view Text() const { return text_; }
  const std::vector<Section>& Sections() const { return sections_; }
  const Section* FindSection(std::string_view name) const;
  /// The section when no other of its name and no repeated key stand beside it, so that each of its keys is the first
  /// and only line of that key in the whole file; otherwise null. It is never a section whose key stands twice, in any
  /// case, here or in a twin of it.
  const Section* FindPlainSection(std::string_view name) const;
  const Entry* FindEntry(std::string_view section, std::string_view key) const;
  /// The section's entries in file order; none when it is missing.
  std::span<const Entry> Entries(std::string_view section) const;

 private:
  void AddLine(std::string_view line);

  std::string text_;
  std::vector<Entry> entries_;
  std::vector<Section> sections_;
  /// Where the entries of each section begin in `entries_`, while it grows.
  std::vector<std::size_t> sectionStarts_;
  PositionIndex sectionIndex_;
  /// Sections whose name stood before, also in another case.
  std::vector<std::string_view> repeatedSections_;
};

/// The file as it is now; never null, and empty when the file is missing. A file that cannot be read gives what it held
/// when it was last read, or nothing. Costs one `stat` while the file is unchanged.
DQV_API std::shared_ptr<const Profile> ReadProfile(const CString& path);

/// For a reader of a data file in this form: a file that exists but could not be read may be sound, so it is noted
/// as unread (see `NoteUnreadFile`) and false is returned.
DQV_API bool NoteIfUnread(const CString& path, const Profile& profile);

// Each write is one save that changes only its own lines. It fails, and changes nothing, when a name or value would
// break out of its line, when the folder is missing, and when the file exists but cannot be read.

DQV_API bool WriteProfileValue(const CString& path, std::string_view section, std::string_view key,
                               std::string_view value);
DQV_API bool DeleteProfileKey(const CString& path, std::string_view section, std::string_view key);
DQV_API bool DeleteProfileSection(const CString& path, std::string_view section);

struct ProfileValue {
  CString key;
  CString value;
};

/// How a write finds the line of its key. A table that tells apart keys that differ only in case, as its own reading
/// of the section does, must find them exactly.
enum class KeyMatch { IgnoringCase, Exactly };

/// Sets several keys of one section and leaves its other keys alone. A line whose value reads as the one given is
/// left as it stands.
DQV_API bool WriteProfileValues(const CString& path, std::string_view section, const std::vector<ProfileValue>& values,
                                KeyMatch match = KeyMatch::IgnoringCase);
/// Makes `values` the section's only entries, in its present place. With no values the section is removed.
DQV_API bool ReplaceProfileSection(const CString& path, std::string_view section,
                                   const std::vector<ProfileValue>& values);

}  // namespace dqv
