/*
 * Translates column types between the ODBC driver's numbers and ADO's, and derives a column's
 * attributes and fixed size from the ADO type. Reading a column goes by the type's name first and
 * its number second. Binding a value goes the other way, through the same table of numbers, except
 * that texts are chosen by dialect before the table is searched.
 */
#include "dqv/platform/ado/internal/columntypes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "dqv/platform/ado/internal/values.h"

namespace dqv::ado {
namespace {

// A number or a type may stand in several pairs, so their order decides. SQL_SMALLINT reads as
// adSmallInt, its first pair, while adTinyInt still finds SQL_SMALLINT; adUnsignedTinyInt is sent
// as SQL_SMALLINT too, because that pair precedes the one with SQL_TINYINT.
struct SqlType {
  SQLSMALLINT number;
  DataTypeEnum type;
};

/// Searched from either side; the first match counts.
constexpr auto kSqlTypes = std::to_array<SqlType>({
    {SQL_BIT, adBoolean},
    {SQL_SMALLINT, adSmallInt},
    {SQL_SMALLINT, adTinyInt},
    {SQL_SMALLINT, adUnsignedTinyInt},
    {SQL_TINYINT, adUnsignedTinyInt},
    {SQL_INTEGER, adInteger},
    {SQL_INTEGER, adUnsignedSmallInt},
    {SQL_BIGINT, adBigInt},
    {SQL_BIGINT, adUnsignedInt},
    {SQL_REAL, adSingle},
    {SQL_DOUBLE, adDouble},
    {SQL_FLOAT, adDouble},
    {SQL_NUMERIC, adNumeric},
    {SQL_DECIMAL, adNumeric},
    {SQL_NUMERIC, adDecimal},
    {SQL_NUMERIC, adCurrency},
    {SQL_NUMERIC, adUnsignedBigInt},
    {SQL_TYPE_DATE, adDBDate},
    {SQL_TYPE_TIME, adDBTime},
    {SQL_TYPE_TIMESTAMP, adDBTimeStamp},
    {SQL_TYPE_TIMESTAMP, adDate},
    {SQL_TIMESTAMP, adDBTimeStamp},
    {SQL_GUID, adGUID},
    {SQL_CHAR, adChar},
    {SQL_VARCHAR, adVarChar},
    {SQL_LONGVARCHAR, adLongVarChar},
    {SQL_WCHAR, adWChar},
    {SQL_WVARCHAR, adVarWChar},
    {SQL_WLONGVARCHAR, adLongVarWChar},
    {SQL_BINARY, adBinary},
    {SQL_VARBINARY, adVarBinary},
    {SQL_LONGVARBINARY, adLongVarBinary},
});

// An entry without the flag overrides the driver's number in every dialect.
struct NamedType {
  std::string_view name;
  DataTypeEnum type;
  bool isForSqliteOnly = false;
};

/// Where a driver's type number says too little. SQLite takes any name for a type, so those of Access work there too.
constexpr auto kNamedTypes = std::to_array<NamedType>({
    {"bool", adBoolean},
    {"money", adCurrency},
    {"smallmoney", adCurrency},
    {"currency", adCurrency},
    {"memo", adLongVarChar},
    {"int", adInteger, true},
    {"integer", adInteger, true},
    {"long", adInteger, true},
    {"short", adSmallInt, true},
    {"byte", adUnsignedTinyInt, true},
    {"yesno", adBoolean, true},
    {"single", adSingle, true},
    {"float4", adSingle, true},
    {"decimal", adNumeric, true},
    {"numeric", adNumeric, true},
    {"blob", adLongVarBinary, true},
    {"image", adLongVarBinary, true},
    {"longbinary", adLongVarBinary, true},
    {"oleobject", adLongVarBinary, true},
});

}  // namespace

// The length or precision is cut off before the name is compared, without regard to case:
// "NUMERIC(10,2)" is looked up as "NUMERIC", which gives adNumeric on SQLite whatever the number
// says. A type found in neither table is taken for a text.
DataTypeEnum ColumnTypeOf(Dialect dialect, long sqlType, std::string_view typeName) {
  const std::string_view name = Trimmed(FieldAt(typeName, '(', 0));
  const auto* named = std::ranges::find_if(kNamedTypes, [&](const NamedType& entry) {
    return (!entry.isForSqliteOnly || dialect == Dialect::Sqlite) && EqualsNoCase(entry.name, name);
  });
  if (named != kNamedTypes.end()) return named->type;
  const auto* numbered = std::ranges::find(kSqlTypes, sqlType, &SqlType::number);
  return numbered != kSqlTypes.end() ? numbered->type : adVarWChar;
}

long ColumnAttributesOf(DataTypeEnum type, bool isNullable) {
  const bool isLong = type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary;
  // These three have a fixed declared length that depends on the column, so they are named here
  // besides the types whose size follows from their storage.
  const bool isFixed = FixedSizeOf(type) > 0 || type == adChar || type == adWChar || type == adBinary;
  return (isLong ? adFldLong : 0) | (isFixed ? adFldFixed : 0) | (isNullable ? adFldIsNullable | adFldMayBeNull : 0);
}

// Counts the bytes of the value as a variant stores it, not as the database does, so a boolean
// takes 2. For types of varying length it is 0, which ColumnAttributesOf relies on.
long FixedSizeOf(DataTypeEnum type) {
  switch (StorageOf(type)) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_BOOL:
    case VT_I2:
    case VT_UI2:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_DECIMAL:
      return 16;
    default:
      return 0;
  }
}

SQLSMALLINT SqlTypeOf(Dialect dialect, DataTypeEnum type) {
  // A GUID held as text is kept out of this branch so that it reaches its own entry, SQL_GUID, in
  // the table.
  if (StorageOf(type) == VT_BSTR && type != adGUID) {
    // Only SQL Server needs telling that a text is Unicode; the other drivers would expect UTF-16 then.
    const bool isLong = type == adLongVarChar || type == adLongVarWChar;
    if (dialect == Dialect::SqlServer) return isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    return isLong ? SQL_LONGVARCHAR : SQL_VARCHAR;
  }
  const auto* found = std::ranges::find(kSqlTypes, type, &SqlType::type);
  return found != kSqlTypes.end() ? found->number : SQLSMALLINT{SQL_VARCHAR};
}

}  // namespace dqv::ado
