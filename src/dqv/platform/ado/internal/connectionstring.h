#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dqv/platform/base/cstring.h"

namespace dqv::ado {

/// The `key=value` pairs of a connection string, in ANSI. A value may stand in single quotes, double quotes or braces,
/// with the closing character doubled inside.
class DQV_API ConnectionString {
 public:
  struct Entry {
    CString key;
    CString value;
  };

  /// Throws `_com_error` for a piece without '=' and for a quote that does not end its value.
  explicit ConnectionString(std::string_view text);

  const std::vector<Entry>& Entries() const { return entries_; }
  /// The value of the last entry that has one of these keys, whatever its case; empty when there is none.
  CString Value(std::initializer_list<std::string_view> keys) const;

 private:
  std::vector<Entry> entries_;
};

/// The text that reads back as exactly `value`. A plain value stays as it is.
DQV_API CString QuoteConnectionValue(const CString& value);

/// The connection string in a data-link file, which is UTF-16 or ANSI; empty when it holds none.
DQV_API CString ReadDataLink(std::string_view bytes);

}  // namespace dqv::ado
