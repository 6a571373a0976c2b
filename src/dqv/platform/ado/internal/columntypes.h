#pragma once

#include <string_view>

#include "dqv/platform/ado/enums.h"
#include "dqv/platform/ado/internal/odbc.h"

namespace dqv::ado {

/// The type of a column, from the driver's type number and the database's name for it.
DataTypeEnum ColumnTypeOf(Dialect dialect, long sqlType, std::string_view typeName);

/// The flags that follow from a column's type and from whether it may be null.
long ColumnAttributesOf(DataTypeEnum type, bool isNullable);

/// The size in bytes of a fixed type; 0 for text and binary types.
long FixedSizeOf(DataTypeEnum type);

/// The type as which a parameter is declared to the driver.
SQLSMALLINT SqlTypeOf(Dialect dialect, DataTypeEnum type);

}  // namespace dqv::ado
