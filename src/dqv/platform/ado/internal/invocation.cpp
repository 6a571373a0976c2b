/*
 * Turns a command text and its type into the SQL to run, and brings output parameters back into
 * the caller's arguments. `Invoke` chooses between a procedure call and plain SQL, and both paths
 * end in `Database::Run`. For PostgreSQL, calls by name and plain SQL have their outputs read from
 * the first row of the result; for other databases `Call` writes ODBC's {call ...} form and leaves
 * the outputs to the driver.
 */
#include "dqv/platform/ado/internal/invocation.h"

#include <algorithm>

#include "dqv/platform/ado/internal/selectshape.h"

namespace dqv::ado {
namespace {

CString Markers(std::size_t count) {
  CString markers = "(";
  for (std::size_t index = 0; index < count; ++index) markers += index == 0 ? "?" : ", ?";
  return markers + ')';
}

bool IsReturnValue(const Argument& argument) { return argument.direction == adParamReturnValue; }

// In PostgreSQL, parse_ident splits a qualified name and folds unquoted parts to lower case, so
// Sales.Refresh is looked up by its last part, refresh.
bool IsPostgreSqlProcedure(Database& database, const CString& name) {
  Argument argument{name};
  const CString sql =
      "SELECT 1 FROM pg_proc, parse_ident(?) AS names WHERE prokind = 'p' AND proname = names[cardinality(names)]";
  return !database.Run(sql, {&argument, 1}).rowset->rows.empty();
}

/// PostgreSQL hands back outputs as one row, in their order. `isPassed` picks the arguments that have a marker.
Invocation RunWithOutputRow(Database& database, const CString& sql, std::span<Argument> arguments,
                            const RunOptions& options, const std::function<bool(const Argument&)>& isPassed) {
  // These are copies declared as inputs, since the outputs come back as columns and not through
  // their markers. The caller's arguments keep their direction.
  std::vector<Argument> passed;
  for (const Argument& argument : arguments) {
    if (isPassed(argument)) passed.emplace_back(argument).direction = adParamInput;
  }
  const Result result = database.Run(sql, passed, options);
  // Advances for outputs alone, which therefore match the columns by position: for in, out, out
  // they are columns 0 and 1.
  std::size_t column = 0;
  for (Argument& argument : arguments) {
    if (!argument.IsOutput()) continue;
    if (!result.rowset || column == result.rowset->columns.size()) {
      database.Fail("07002", "The command gave fewer outputs than it has output parameters.");
    }
    const bool hasRow = !result.rowset->rows.empty();
    argument.value = Coerce(hasRow ? result.rowset->rows[0].stored[column] : _variant_t(), argument.type);
    ++column;
  }
  return {sql, result};
}

/// A procedure takes a marker for each output too. A function takes none, and only a function has a return value.
Invocation CallOnPostgreSql(Database& database, const CString& name, std::span<Argument> arguments,
                            const RunOptions& options) {
  // The catalog is asked second, so a call with a return value costs no extra query.
  const bool isProcedure = std::ranges::none_of(arguments, IsReturnValue) && IsPostgreSqlProcedure(database, name);
  const auto isPassed = [&](const Argument& argument) { return isProcedure || argument.IsInput(); };
  // One input and one output give CALL name(?, ?) for a procedure and SELECT * FROM name(?) for a
  // function.
  const CString sql =
      (isProcedure ? "CALL " : "SELECT * FROM ") + name + Markers(std::ranges::count_if(arguments, isPassed));
  return RunWithOutputRow(database, sql, arguments, options, isPassed);
}

Invocation RunText(Database& database, const CString& sql, std::span<Argument> arguments, const RunOptions& options) {
  // The driver fills output parameters only for ODBC's own {call ...} form.
  if (database.GetDialect() == Dialect::PostgreSql && !Trimmed(sql).starts_with('{')) {
    return RunWithOutputRow(database, sql, arguments, options, [](const Argument&) { return true; });
  }
  return {sql, database.Run(sql, arguments, options)};
}

Invocation Call(Database& database, const CString& name, std::span<Argument> arguments, const RunOptions& options) {
  if (database.GetDialect() == Dialect::PostgreSql) return CallOnPostgreSql(database, name, arguments, options);
  const bool returns = !arguments.empty() && IsReturnValue(arguments[0]);
  // Three arguments led by a return value give {? = call name(?, ?)}.
  const CString sql = (returns ? "{? = call " : "{call ") + name + Markers(arguments.size() - (returns ? 1 : 0)) + '}';
  return RunText(database, sql, arguments, options);
}

}  // namespace

CommandTypeEnum CommandTypeOf(long options, CommandTypeEnum fallback) {
  // This value is -1, which has all bits set and would pass for `adCmdText` in the mask test
  // below.
  if (options == adOptionUnspecified) return fallback;
  for (const CommandTypeEnum type : {adCmdText, adCmdTable, adCmdStoredProc, adCmdFile, adCmdTableDirect}) {
    if ((options & type) != 0) return type;
  }
  return fallback;
}

Invocation Invoke(Database& database, const CString& text, CommandTypeEnum type, std::span<Argument> arguments,
                  const RunOptions& options) {
  const bool isGuessed = (type == adCmdUnknown || type == adCmdUnspecified) && IsLoneName(text);
  if (type == adCmdStoredProc || (isGuessed && !arguments.empty())) return Call(database, text, arguments, options);
  // A lone COMMIT looks like a table name and would otherwise become SELECT * FROM COMMIT.
  const bool isOneWordOfSql = Token{Token::Kind::Word, Trimmed(text)}.IsAnyOf(
      {"ANALYZE", "BEGIN", "CHECKPOINT", "COMMIT", "END", "REINDEX", "ROLLBACK", "VACUUM"});
  const bool isTable = type == adCmdTable || type == adCmdTableDirect || (isGuessed && !isOneWordOfSql);
  return RunText(database, isTable ? "SELECT * FROM " + text : text, arguments, options);
}

}  // namespace dqv::ado
