#pragma once

#include <string>

#include "dqv/platform/base/cstring.h"
#include "dqv/platform/base/descriptor.h"

namespace dqv::ado {

/// Where a client's connection string leads.
struct DataSource {
  CString provider;
  std::string odbcText;  ///< UTF-8. It holds the password, so it is never traced.
  bool isReadOnly = false;
  Descriptor file{};  ///< Must stay open until the driver has connected.
};

/// Follows a data link, and maps the provider and its keys to an ODBC driver. Throws `_com_error` for a malformed
/// string, an unknown provider and a file that cannot be read. Creates nothing.
DQV_API DataSource ResolveDataSource(const CString& text, bool isReadOnly = false);

inline constexpr const char* kDefaultProvider = "MSDASQL";

}  // namespace dqv::ado
