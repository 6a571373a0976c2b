#pragma once

#include <memory>

#include "dqv/platform/base/cstring.h"
#include "support/childprocess.h"

namespace dqv::test {

/// A scratch PostgreSQL server on a free loopback port, never run as root. A shell owns the server and its folder, and
/// removes both when this object ends or its process dies.
class PostgresCluster {
 public:
  /// Full of what connection strings treat specially.
  static constexpr const char* kPassword = "se;cr}et'=\"{";

  /// Returns when the server takes connections; throws when it cannot be started.
  PostgresCluster();
  ~PostgresCluster();

  CString ConnectionText(const CString& password = kPassword) const;

 private:
  std::unique_ptr<ChildProcess> shell_;
  CString port_;
};

}  // namespace dqv::test
