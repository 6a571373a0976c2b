/*
 * Walks the entries of an INI section for the tables stored there, and joins and splits their list
 * values. Keys and values reach the visitor still escaped, so the caller must split a list before
 * its elements are unescaped.
 */
#include "dqv/model/internal/inisection.h"

#include <cerrno>
#include <optional>
#include <string>
#include <unordered_set>

#include "dqv/platform/base/file.h"
#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/profile.h"
#include "dqv/platform/base/internal/save.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {

void ForEachIniEntry(const CString& path, std::string_view section,
                     const std::function<void(std::string_view key, std::string_view value)>& visit) {
  const auto profile = ReadProfile(path);
  NoteIfUnread(path, *profile);
  // This path does not look for repeated keys and relies on `FindPlainSection` for that.
  if (const Profile::Section* plain = profile->FindPlainSection(section)) {
    for (const Profile::Entry& entry : plain->entries) {
      if (!entry.key.empty()) visit(entry.key, entry.value);
    }
    return;
  }
  // The set spans all sections of the name, so the first k=1 wins over a later k=2. Its views
  // point into `profile`, which outlives it.
  std::unordered_set<std::string_view> seen;
  for (const Profile::Section& part : profile->Sections()) {
    if (!EqualsNoCase(part.name, Trimmed(section))) continue;
    for (const Profile::Entry& entry : part.entries) {
      if (!entry.key.empty() && seen.insert(entry.key).second) visit(entry.key, entry.value);
    }
  }
}

CString ToIniKey(std::string_view text) { return EscapeIniKeyField(text); }

void AppendToIniList(CString& list, std::string_view element) {
  list += EscapeIniField(element, ";");
  list += ';';
}

std::vector<CString> SplitIniList(std::string_view list) {
  std::vector<std::string_view> fields = Split(list, ';');
  // Only the field behind the last separator goes: a;b; gives a and b, while a;; gives a and an
  // empty element.
  if (fields.back().empty()) fields.pop_back();
  std::vector<CString> elements;
  elements.reserve(fields.size());
  for (const std::string_view field : fields) elements.push_back(UnescapeField(field));
  return elements;
}

}  // namespace dqv
