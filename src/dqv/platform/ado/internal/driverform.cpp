#include "dqv/platform/ado/internal/driverform.h"

#include <algorithm>

#include "dqv/platform/ado/internal/columntypes.h"
#include "dqv/platform/ado/internal/values.h"

namespace dqv::ado {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::size_t kLongestShortValue = 4000;

template <class T>
void Store(std::string& bytes, T number) {
  bytes.assign(reinterpret_cast<const char*>(&number), sizeof number);
}

/// A date as a column of that type takes it. SQLite stores the text, so for it nothing but zeros may be dropped.
std::string DateText(const _variant_t& value, DataTypeEnum type, Dialect dialect) {
  constexpr std::size_t kDaySize = 10;
  const std::string text = PrintValue(value);
  const bool mayCut = dialect != Dialect::Sqlite;
  if (type == adDBDate && (mayCut || text.ends_with(" 00:00:00"))) return text.substr(0, kDaySize);
  if (type == adDBTime && (mayCut || text.starts_with("1899-12-30"))) return text.substr(kDaySize + 1);
  return text;
}

/// Returns the C type. Text is preferred, since no driver cuts it to size, but SQLite would keep a number as text.
SQLSMALLINT StoreValue(const Argument& argument, Dialect dialect, std::string& bytes) {
  const _variant_t& value = argument.value;
  const bool isText = argument.IsOutput() || (dialect != Dialect::Sqlite && value.Type() != VT_R8);
  if (StorageOf(argument.type) == VT_BYTES || value.Type() == VT_BYTES) {
    bytes = value.Bytes();
    return SQL_C_BINARY;
  }
  if (!isText && (value.Type() == VT_R8 || value.Type() == VT_R4)) {
    Store(bytes, value.Type() == VT_R8 ? value.Real() : ToDouble(PrintValue(value)));
    return SQL_C_DOUBLE;
  }
  const bool isSignedInteger = value.IsInteger() && (value.Type() != VT_UI8 || value.Integer() >= 0);
  if (!isText && (isSignedInteger || value.Type() == VT_BOOL)) {
    Store<std::int64_t>(bytes, isSignedInteger ? value.Integer() : value.Integer() != 0);
    return SQL_C_SBIGINT;
  }
  bytes = value.Type() == VT_DATE ? DateText(value, argument.type, dialect) : PrintValue(value);
  if (bytes.find('\0') != std::string::npos) ThrowDriverError("22021", "A text cannot hold a zero character.");
  return SQL_C_CHAR;
}

/// The declared type, widened so that it holds the value.
DataTypeEnum TypeToDeclare(const Argument& argument) {
  const _variant_t& value = argument.value;
  const bool isLong = value.Bytes().size() > kLongestShortValue;
  if (value.Type() == VT_BYTES) return isLong || argument.type == adLongVarBinary ? adLongVarBinary : adVarBinary;
  if (value.Type() == VT_BSTR && isLong) return adLongVarWChar;
  if (value.Type() == VT_I8 || value.Type() == VT_UI8) return static_cast<DataTypeEnum>(value.Type());
  return argument.type;
}

/// PostgreSQL writes money as the server's locale does, "-$1,234.50" say. A mark before three digits only groups them.
std::string PlainAmount(std::string_view text) {
  constexpr std::size_t kGroupSize = 3;
  const std::size_t mark = text.find_last_of(".,");
  const bool isDecimalMark = mark != npos && text.find_last_of("0123456789") != mark + kGroupSize;
  std::string number = text.find_first_of("-(") != npos ? "-" : "";
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at == mark && isDecimalMark) number += '.';
    if (IsDigits(text.substr(at, 1))) number += text[at];
  }
  return number;
}

}  // namespace

DriverForm Encode(const Argument& argument, Dialect dialect, std::string& bytes) {
  const SQLSMALLINT cType = StoreValue(argument, dialect, bytes);
  const SQLSMALLINT sqlType = SqlTypeOf(dialect, TypeToDeclare(argument));
  if (sqlType == SQL_TYPE_TIMESTAMP) return {cType, sqlType, sizeof "2024-03-05 07:08:09.123" - 1, 3};
  if (sqlType != SQL_NUMERIC)
    return {cType, sqlType, static_cast<SQLULEN>(std::max({std::ssize(bytes), argument.size, 1L})), 0};
  if (argument.precision > 0) {
    return {cType, sqlType, static_cast<SQLULEN>(argument.precision), static_cast<SQLSMALLINT>(argument.scale)};
  }
  constexpr std::size_t kCurrencyDecimals = 4;
  constexpr std::size_t kMostDigits = 38;
  const std::size_t decimals = std::clamp(FieldAt(bytes, '.', 1).size(), kCurrencyDecimals, kMostDigits);
  return {cType, sqlType, kMostDigits, static_cast<SQLSMALLINT>(decimals)};
}

_variant_t Decode(std::string_view text, VARTYPE type, Dialect dialect) {
  if (type == VT_CY && dialect == Dialect::PostgreSql) return ParseLeniently(PlainAmount(text), type);
  // The servers' drivers write the decimal mark of the process's locale.
  const bool hasFraction = type == VT_R4 || type == VT_R8 || type == VT_DECIMAL || type == VT_CY;
  if (!hasFraction || dialect == Dialect::Sqlite || text.find(',') == npos) return ParseLeniently(text, type);
  std::string number(text);
  std::ranges::replace(number, ',', '.');
  return ParseLeniently(number, type);
}

}  // namespace dqv::ado
