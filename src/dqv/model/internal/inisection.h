#pragma once

// What the tables that live in INI sections have in common.

#include <functional>
#include <string_view>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv {

/// Visits the section's entries in file order, with their whole values and still escaped. Sections of the same name,
/// which a hand-made file may hold, read as one, since the table's save replaces them all with one. Unlike in a lookup,
/// keys that differ in case are different. A line without a key and a repeat of a key are passed over. A file that
/// cannot be read is set aside by its next save.
void ForEachIniEntry(const CString& path, std::string_view section,
                     const std::function<void(std::string_view key, std::string_view value)>& visit);

/// A text that is not empty, in a form that can open a line and keeps its blanks. Blanks alone would otherwise leave
/// no key and make the whole section unwritable.
CString ToIniKey(std::string_view text);

/// In a list every element is followed by ';'.
void AppendToIniList(CString& list, std::string_view element);
std::vector<CString> SplitIniList(std::string_view list);

}  // namespace dqv
