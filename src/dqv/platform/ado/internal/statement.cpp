/*
 * Runs SQL through one ODBC statement handle and turns the driver's answers into rowsets and
 * output values. Execute binds the arguments, runs the given or prepared text, keeps the first
 * result that has columns, steps through the later ones and reads the outputs last. Arguments
 * become bytes through Encode, and columns and outputs come back through Decode. The bindings
 * belong to the object because the driver holds pointers into them from Bind until ReadOutputs.
 * The return codes that matter pass through Check, which throws on failure and gives false when
 * there is no more data.
 */
#include "dqv/platform/ado/internal/statement.h"

#include <algorithm>
#include <cstring>

#include "dqv/platform/ado/internal/columntypes.h"
#include "dqv/platform/ado/internal/driverform.h"

namespace dqv::ado {
namespace {

constexpr SQLSMALLINT kLongestName = 1024;
constexpr std::size_t kFirstBufferSize = 4096;

}  // namespace

void Statement::SetTimeout(long seconds) {
  // timeout_ starts at 0, which in ODBC means no limit, so a first call with 0 does not reach the
  // driver.
  if (seconds == timeout_) return;
  // A driver without time-outs still runs the statement.
  SQLSetStmtAttr(handle_.Get(), SQL_ATTR_QUERY_TIMEOUT, OdbcNumber(seconds), 0);
  // Remembered even if the driver refused it, so the same number is not tried again.
  timeout_ = seconds;
}

void Statement::Prepare(const CString& sql) {
  handle_.Check(SQLPrepare(handle_.Get(), OdbcText(AnsiToUtf8(sql)), SQL_NTS));
}

Result Statement::Execute(const CString& sql, std::span<Argument> arguments, long maxRows) {
  // Closes the cursor on every way out, a throw included, because an open cursor would make the
  // next execution fail. SQL_CLOSE keeps the prepared statement, so it can be run again.
  const auto close = [](SQLHANDLE statement) { SQLFreeStmt(statement, SQL_CLOSE); };
  const std::unique_ptr<void, decltype(close)> closer(handle_.Get(), close);
  Bind(arguments);
  // An UPDATE or DELETE that matches nothing may answer SQL_NO_DATA. That is no error: Check gives
  // false, and `affected` stays 0.
  const bool hasTouchedRows = handle_.Check(
      sql.IsEmpty() ? SQLExecute(handle_.Get()) : SQLExecDirect(handle_.Get(), OdbcText(AnsiToUtf8(sql)), SQL_NTS));

  Result result;
  if (hasTouchedRows) handle_.Check(SQLRowCount(handle_.Get(), &result.affected));
  // Later results may hold errors, and outputs arrive after the last.
  const bool hasSeveralResults = dialect_ != Dialect::Access && dialect_ != Dialect::Sqlite;
  do {
    // ReadRows gives null for a result without columns, so an UPDATE followed by a SELECT yields
    // the rows of the SELECT. A SELECT without rows still gives a rowset, which ends the search.
    if (!result.rowset) result.rowset = ReadRows(maxRows);
  } while (hasSeveralResults && handle_.Check(SQLMoreResults(handle_.Get())));
  ReadOutputs(arguments);
  return result;
}

std::shared_ptr<Rowset> Statement::ReadRows(long maxRows) {
  SQLSMALLINT count = 0;
  handle_.Check(SQLNumResultCols(handle_.Get(), &count));
  if (count <= 0) return nullptr;

  auto rowset = std::make_shared<Rowset>();
  std::vector<VARTYPE> types;
  for (SQLUSMALLINT number = 1; number <= count; ++number) {
    // Worked out once for each column, then used for that column in every row.
    types.push_back(StorageOf(rowset->columns.emplace_back(Describe(number)).type));
  }
  // The limit is tested before the fetch, so no row beyond it is asked for.
  while ((maxRows == 0 || std::ssize(rowset->rows) < maxRows) && handle_.Check(SQLFetch(handle_.Get()))) {
    Values values;
    values.reserve(types.size());
    // Columns are read once each and from left to right, because many drivers allow SQLGetData in
    // no other order.
    for (SQLUSMALLINT number = 1; number <= count; ++number) values.push_back(ReadValue(number, types[number - 1]));
    rowset->rows.push_back({std::move(values)});
  }
  return rowset;
}

void Statement::Bind(std::span<const Argument> arguments) {
  if (!arguments.empty() && dialect_ == Dialect::Access) ThrowDriverError("HYC00", "Access files take no parameters.");
  // The vector needs its final size before the first BindOne: the driver keeps the addresses of
  // `bytes` and `length`, and growing the vector later would move them.
  bindings_.resize(arguments.size());
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    BindOne(static_cast<SQLUSMALLINT>(index + 1), arguments[index], bindings_[index]);
  }
}

void Statement::BindOne(SQLUSMALLINT number, const Argument& argument, Binding& binding) {
  const DriverForm form = Encode(argument, dialect_, binding.bytes);
  // Set before the buffer grows below, so that it counts the bytes of the value and not the room
  // for an output. The driver reads it on execution and overwrites it for an output.
  binding.length = argument.value.IsEmptyOrNull() ? SQL_NULL_DATA : std::ssize(binding.bytes);

  SQLSMALLINT direction = SQL_PARAM_INPUT;
  if (argument.IsOutput()) {
    if (dialect_ == Dialect::Sqlite) ThrowDriverError("HYC00", "SQLite has no output parameters.");
    constexpr std::size_t kLongestCharacter = 4;
    direction = argument.IsInput() ? SQL_PARAM_INPUT_OUTPUT : SQL_PARAM_OUTPUT;
    // Sized for the longest UTF-8 characters and a terminator: a size of 2000 gives 2000 * 4 + 1 =
    // 8001 bytes, while a size of 10 gives 41 and is raised to 4096.
    binding.bytes.resize(std::max(form.size * kLongestCharacter + 1, kFirstBufferSize));
  }
  handle_.Check(SQLBindParameter(handle_.Get(), number, direction, form.cType, form.sqlType, form.size, form.digits,
                                 binding.bytes.data(), std::ssize(binding.bytes), &binding.length));
}

void Statement::ReadOutputs(std::span<Argument> arguments) const {
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (!arguments[index].IsOutput()) continue;
    const Binding& binding = bindings_[index];
    if (binding.length == SQL_NULL_DATA) {
      arguments[index].value = _variant_t::Null();
    } else if (binding.length >= 0 && binding.length < std::ssize(binding.bytes)) {
      // The length is below the buffer's size here, so the terminator fitted as well and nothing
      // was cut. A length that is equal, larger or negative (SQL_NO_TOTAL) ends in the error
      // below.
      const std::string_view text(binding.bytes.data(), binding.length);
      arguments[index].value = Decode(text, StorageOf(arguments[index].type), dialect_);
    } else {
      ThrowDriverError("22001", "An output is longer than its parameter's size.");
    }
  }
}

Column Statement::Describe(SQLUSMALLINT number) const {
  std::string name(kLongestName, '\0');
  SQLSMALLINT length = 0;
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  SQLSMALLINT nullable = 0;
  handle_.Check(SQLDescribeCol(handle_.Get(), number, OdbcText(name), kLongestName, &length, &sqlType, &size, &digits,
                               &nullable));
  SQLLEN isAutoIncrement = 0;
  // Not checked: if the driver fails here and writes nothing, the 0 from above means that the
  // column does not count by itself.
  SQLColAttribute(handle_.Get(), number, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, &length, &isAutoIncrement);

  const CString typeName = TextAttribute(number, SQL_DESC_TYPE_NAME);
  const DataTypeEnum type = ColumnTypeOf(dialect_, sqlType, typeName);
  const std::string lowerName = ToLower(typeName);
  // The Access driver's idea of which columns may be null is unrelated to the file's.
  const long attributes = ColumnAttributesOf(type, nullable != SQL_NO_NULLS || dialect_ == Dialect::Access);
  const long variableSize = (attributes & adFldLong) != 0 ? INT32_MAX : static_cast<long>(size);
  return {.name = Utf8ToAnsi(Utf8View(name.c_str())),
          .type = type,
          .size = FixedSizeOf(type) > 0 ? FixedSizeOf(type) : variableSize,
          .attributes = attributes,
          .isAutoIncrement = isAutoIncrement != 0,
          .schema = TextAttribute(number, SQL_DESC_SCHEMA_NAME),
          .isZoned = StorageOf(type) == VT_DATE &&
                     (lowerName.ends_with("tz") || lowerName.ends_with("time zone") || lowerName.ends_with("offset"))};
}

CString Statement::TextAttribute(SQLUSMALLINT number, SQLUSMALLINT attribute) const {
  std::string text(kLongestName, '\0');
  SQLSMALLINT length = 0;
  SQLLEN unused = 0;
  // A failure gives an empty text instead of an exception, since drivers need not know each
  // attribute.
  const SQLRETURN result =
      SQLColAttribute(handle_.Get(), number, attribute, text.data(), kLongestName, &length, &unused);
  return SQL_SUCCEEDED(result) ? Utf8ToAnsi(Utf8View(text.c_str())) : "";
}

_variant_t Statement::ReadValue(SQLUSMALLINT number, VARTYPE type) {
  // As text, because drivers cut or zero without a word what does not fit the C type that was asked for.
  const std::optional<std::string_view> bytes = ReadBytes(number, type == VT_BYTES);
  return bytes ? Decode(*bytes, type, dialect_) : _variant_t::Null();
}

std::optional<std::string_view> Statement::ReadBytes(SQLUSMALLINT number, bool isBinary) {
  // One buffer serves all columns and rows and never shrinks. The view that is returned points
  // into it and lasts only until the next call, so ReadValue decodes it at once.
  if (buffer_.empty()) buffer_.resize(kFirstBufferSize);
  const std::size_t terminator = isBinary ? 0 : 1;
  for (std::size_t size = 0;;) {
    const std::size_t room = buffer_.size() - size - terminator;
    SQLLEN left = 0;
    // Each further call goes on where the last one stopped. False means that the earlier calls had
    // already read everything.
    if (!handle_.Check(SQLGetData(handle_.Get(), number, isBinary ? SQL_C_BINARY : SQL_C_CHAR, &buffer_[size],
                                  static_cast<SQLLEN>(room + terminator), &left))) {
      return std::string_view(buffer_.data(), size);
    }
    if (left == SQL_NULL_DATA) return std::nullopt;
    // `left` counts what remained before this call, so a value that fits in `room` is complete.
    if (left >= 0 && static_cast<std::size_t>(left) <= room) return std::string_view(buffer_.data(), size + left);
    // For a text of 10000 bytes the first call has room for 4095, and `needed` is 0 + 10000 + 1.
    // The second call then has room for 10001 - 4095 - 1 = 5905 bytes, exactly the rest. A
    // negative `left` means that the driver does not know the length, so the buffer doubles.
    const std::size_t needed = left < 0 ? 2 * buffer_.size() : size + left + 1;
    // A driver may end a piece of text early, to keep a character whole.
    size += isBinary ? room : strnlen(&buffer_[size], room);
    buffer_.resize(std::max(needed, buffer_.size()));
  }
}

}  // namespace dqv::ado
