/*
 * Cuts text into records and escapes single fields. The records are views, so the caller's text
 * must outlive them.
 */
#include "dqv/alarm/internal/recordtext.h"

#include <algorithm>

#include "dqv/platform/base/internal/escape.h"
#include "dqv/platform/base/internal/text.h"

namespace dqv {

std::vector<std::string_view> RecordsOf(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> records;
  const std::vector<std::string_view> pieces = Split(text, ';');
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    std::string_view record = pieces[index];
    // For a piece of line breaks alone the search gives npos, which `min` caps at the size.
    record.remove_prefix(std::min(record.find_first_not_of("\r\n"), record.size()));
    // "a;\r\nb;\r\n" gives "a", "b" and an empty last record.
    if (!record.empty() || pieces[index].empty() || index + 1 == pieces.size()) records.push_back(record);
  }
  return records;
}

CString EscapeRecordField(std::string_view value) { return EscapeField(value, ",;"); }

}  // namespace dqv
