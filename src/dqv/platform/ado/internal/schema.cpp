/*
 * Asks the ODBC driver for its catalogue and reshapes the answer into a rowset with fixed columns.
 * `ReadSchema` takes the wanted columns from `LayoutOf`, gets raw rows through `ReadFromDriver`,
 * and coerces each value to its column's type. Except for the list of tables itself,
 * `ReadFromDriver` goes table by table through `ReadAbout`, which `ReadPrimaryKey` also uses
 * directly. Raw rows are read by position, so the constants and the layouts must agree with the
 * order of columns in the driver's results.
 */
#include "dqv/platform/ado/internal/schema.h"

#include "dqv/platform/ado/internal/columntypes.h"

namespace dqv::ado {
namespace {

// Every catalogue result that we read starts with a catalogue, a schema, a table and then a column or the table's type.
constexpr std::size_t kSchema = 1;
constexpr std::size_t kTable = 2;
constexpr std::size_t kColumn = 3;
constexpr std::size_t kTableType = 3;
// Further places in the result for columns, and in that for foreign keys.
constexpr std::size_t kDataType = 4;
constexpr std::size_t kTypeName = 5;
constexpr std::size_t kNullable = 10;
constexpr std::size_t kForeignTable = 6;

/// A column of ours, and the place of its value in the driver's result.
struct SchemaColumn {
  const char* name;
  std::size_t source;
  DataTypeEnum type = adVarWChar;
};

// The order here is the order of the resulting columns. `source` counts from 0 and may repeat or
// skip places in the driver's row.
std::vector<SchemaColumn> LayoutOf(SchemaEnum schema) {
  switch (schema) {
    case adSchemaTables:
      return {{"TABLE_CATALOG", 0}, {"TABLE_SCHEMA", 1}, {"TABLE_NAME", 2}, {"TABLE_TYPE", 3}, {"DESCRIPTION", 4}};
    case adSchemaColumns:
      return {{"TABLE_CATALOG", 0},
              {"TABLE_SCHEMA", 1},
              {"TABLE_NAME", 2},
              {"COLUMN_NAME", 3},
              {"ORDINAL_POSITION", 16, adInteger},
              {"COLUMN_DEFAULT", 12},
              {"IS_NULLABLE", kNullable, adBoolean},
              {"DATA_TYPE", kDataType, adInteger},
              {"CHARACTER_MAXIMUM_LENGTH", 6, adInteger},
              {"DESCRIPTION", 11}};
    case adSchemaPrimaryKeys:
      return {{"TABLE_CATALOG", 0}, {"TABLE_SCHEMA", 1},       {"TABLE_NAME", 2},
              {"COLUMN_NAME", 3},   {"ORDINAL", 4, adInteger}, {"PK_NAME", 5}};
    case adSchemaForeignKeys:
      return {{"PK_TABLE_CATALOG", 0},   {"PK_TABLE_SCHEMA", 1}, {"PK_TABLE_NAME", 2}, {"PK_COLUMN_NAME", 3},
              {"FK_TABLE_CATALOG", 4},   {"FK_TABLE_SCHEMA", 5}, {"FK_TABLE_NAME", 6}, {"FK_COLUMN_NAME", 7},
              {"ORDINAL", 8, adInteger}, {"FK_NAME", 11},        {"PK_NAME", 12}};
    default:
      throw _com_error(adErrFeatureNotAvailable, "That schema cannot be listed.");
  }
}

/// Some drivers take a table's name as a pattern, so rows of other tables are dropped here.
std::deque<Row> ReadAbout(Database& database, SchemaEnum schema, const TableName& table) {
  // Both texts must stay alive until `ReadCatalog` returns, because the calls below are given
  // pointers into them.
  const Utf8Text owner = AnsiToUtf8(table.schema);
  const Utf8Text name = AnsiToUtf8(table.name);
  // A null schema name leaves the search open to any schema, whereas an empty string would ask for
  // tables that have none.
  SQLCHAR* const ownerText = owner.empty() ? nullptr : OdbcText(owner);
  const SQLSMALLINT ownerSize = owner.empty() ? 0 : SQL_NTS;
  const std::shared_ptr<Rowset> result = database.ReadCatalog([&](SQLHSTMT statement) {
    if (schema == adSchemaColumns) {
      return SQLColumns(statement, nullptr, 0, ownerText, ownerSize, OdbcText(name), SQL_NTS, nullptr, 0);
    }
    if (schema == adSchemaPrimaryKeys) {
      return SQLPrimaryKeys(statement, nullptr, 0, ownerText, ownerSize, OdbcText(name), SQL_NTS);
    }
    // The table is given as the one that holds the foreign key, and the one it refers to is left
    // open. That yields the keys going out from this table, not those pointing at it.
    return SQLForeignKeys(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, ownerText, ownerSize,
                          OdbcText(name), SQL_NTS);
  });
  // In a pattern `_` stands for any one character, so asking for `A_B` can also bring the columns
  // of `AXB`. For foreign keys the table asked about is in place 6; place 2 names the table
  // referred to.
  std::erase_if(result->rows, [&](const Row& row) {
    return !EqualsNoCase(row.stored.at(schema == adSchemaForeignKeys ? kForeignTable : kTable).Text(), table.name);
  });
  return std::move(result->rows);
}

std::deque<Row> ReadFromDriver(Database& database, SchemaEnum schema) {
  const std::shared_ptr<Rowset> tables = database.ReadCatalog(
      [](SQLHSTMT statement) { return SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); });
  if (schema == adSchemaTables) return std::move(tables->rows);

  std::deque<Row> rows;
  for (const Row& table : tables->rows) {
    const CString type = table.stored.at(kTableType).Text();
    // Views are asked for their columns but not for keys. Other kinds, such as system tables, are
    // skipped here, though the list of tables returned above includes them.
    if (type != "TABLE" && (type != "VIEW" || schema != adSchemaColumns)) continue;
    for (Row& row : ReadAbout(database, schema, {table.stored[kSchema].Text(), table.stored[kTable].Text()})) {
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace

std::vector<CString> ReadPrimaryKey(Database& database, const TableName& table) {
  std::vector<CString> names;
  // A refusal by the driver leaves the list empty, just as for a table without a key. Other
  // exceptions pass through.
  try {
    for (const Row& row : ReadAbout(database, adSchemaPrimaryKeys, table))
      names.push_back(row.stored.at(kColumn).Text());
  } catch (const DriverError&) {
    // Not every driver knows keys.
  }
  return names;
}

std::shared_ptr<Rowset> ReadSchema(Database& database, SchemaEnum schema) {
  constexpr long kNameSize = 128;
  // Comes first so that an unsupported schema throws before the driver is asked anything.
  const std::vector<SchemaColumn> layout = LayoutOf(schema);
  auto rowset = std::make_shared<Rowset>();
  for (const SchemaColumn& column : layout) {
    const long size = column.type == adVarWChar ? kNameSize : FixedSizeOf(column.type);
    rowset->columns.push_back({column.name, column.type, size, ColumnAttributesOf(column.type, true)});
  }
  for (Row& row : ReadFromDriver(database, schema)) {
    if (schema == adSchemaColumns) {
      // The driver's type number is replaced in place by ours, so this must happen before the loop
      // below copies that place into DATA_TYPE.
      const long sqlType = Coerce(row.stored.at(kDataType), adInteger).Integer();
      row.stored[kDataType] = int{ColumnTypeOf(database.GetDialect(), sqlType, row.stored.at(kTypeName).Text())};
    }
    Values values;
    for (const SchemaColumn& column : layout) {
      // A driver may return fewer columns than the layout expects; a place past the end counts as
      // an empty value.
      values.push_back(
          Coerce(column.source < row.stored.size() ? row.stored[column.source] : _variant_t(), column.type));
    }
    rowset->rows.push_back({std::move(values)});
  }
  return rowset;
}

}  // namespace dqv::ado
