#pragma once

#include <memory>
#include <vector>

#include "dqv/platform/ado/internal/database.h"

namespace dqv::ado {

struct TableName {
  CString schema;  ///< Empty when the database has none, or finds it itself.
  CString name;
};

/// The names of the primary key's columns; none when the table has no such key or the driver cannot tell.
std::vector<CString> ReadPrimaryKey(Database& database, const TableName& table);

/// Tables, columns or keys, under the column names that clients of these objects know.
std::shared_ptr<Rowset> ReadSchema(Database& database, SchemaEnum schema);

}  // namespace dqv::ado
