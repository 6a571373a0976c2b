#include "dqv/platform/ado/internal/basetable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "dqv/platform/ado/internal/datetext.h"
#include "dqv/platform/ado/internal/selectshape.h"

namespace dqv::ado {
namespace {

constexpr const char* kConflictState = "01001";

CString NameOf(const Token& token, const Database& database) {
  return token.kind == Token::Kind::Word ? database.FoldName(token.text) : token.text;
}

/// For each column of the result its name in the table, empty for an expression. None when the two do not add up.
std::vector<CString> BaseNames(const SelectShape& shape, const std::vector<Column>& columns, const Database& database) {
  const auto stars = static_cast<std::size_t>(std::ranges::count(shape.items, true, &SelectShape::Item::isStar));
  if (columns.size() < shape.items.size()) return {};
  std::vector<CString> names;
  for (const SelectShape::Item& item : shape.items) {
    if (!item.isStar) {
      names.push_back(item.column ? NameOf(*item.column, database) : "");
      continue;
    }
    const std::size_t width = (columns.size() - shape.items.size()) / stars + 1;
    for (std::size_t count = 0; count < width; ++count) names.push_back(columns[names.size()].name);
  }
  if (names.size() != columns.size()) names.clear();
  return names;
}

/// The bytes of a blob as the SQLite driver spells it in text: X'0A1B'.
std::optional<std::string> ReadBlobLiteral(std::string_view text) {
  if (text.size() < 3 || !text.starts_with("X'") || !text.ends_with('\'') || text.size() % 2 == 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 2; at + 1 < text.size(); at += 2) {
    unsigned value = 0;
    const std::from_chars_result result = std::from_chars(&text[at], &text[at + 2], value, 16);
    if (result.ec != std::errc() || result.ptr != &text[at + 2]) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

}  // namespace

std::shared_ptr<BaseTable> BaseTable::Find(const std::shared_ptr<Database>& database, const CString& sql,
                                           std::vector<Column>& columns, long timeout) {
  const std::optional<SelectShape> shape = ReadSelectShape(sql);
  if (!shape) return nullptr;
  database->ForgetPrepared();  // The table may have been altered since it was last written.
  auto table = std::make_shared<BaseTable>();
  table->database_ = database;
  table->timeout_ = timeout;
  TableName name;
  for (const Token& token : shape->table) {
    name.schema = std::exchange(name.name, NameOf(token, *database));
    table->name_ += (table->name_.IsEmpty() ? "" : ".") + database->QuoteName(name.name);
  }
  table->table_ = name;

  std::vector<CString> names = BaseNames(*shape, columns, *database);
  for (std::size_t index = 0; index < names.size(); ++index) {
    const Column& column = columns[index];
    if (names[index].IsEmpty()) continue;
    if (name.schema.IsEmpty()) name.schema = column.schema;
    table->targets_.push_back({index, database->QuoteName(names[index]), column.type,
                               (column.attributes & adFldLong) != 0, column.isAutoIncrement, column.isZoned});
  }
  if (table->targets_.empty()) return nullptr;

  // Only PostgreSQL can have two columns whose names differ in nothing but case.
  const auto isSame = [&](const CString& a, const CString& b) {
    return database->GetDialect() == Dialect::PostgreSql ? a == b : EqualsNoCase(a, b);
  };
  for (const CString& key : ReadPrimaryKey(*database, name)) {
    const auto found =
        std::ranges::find_if(table->targets_, [&](const Target& target) { return isSame(names[target.column], key); });
    if (found == table->targets_.end()) {
      table->key_.clear();
      break;
    }
    table->key_.push_back(&*found);
  }
  for (const Target& target : table->targets_) columns[target.column].attributes |= adFldUpdatable;
  for (const Target* target : table->key_) columns[target->column].attributes |= adFldKeyColumn;
  return table;
}

void BaseTable::Insert(Values& values) const {
  // A null in a key asks the database for a value, as leaving it out does.
  for (const Target* target : key_) {
    if (values[target->column].IsEmptyOrNull()) values[target->column] = {};
  }
  Sql sql = InsertSql(values);
  const bool needsKey = !key_.empty() && !KnowsKey(values);
  const Dialect dialect = OpenDatabase()->GetDialect();
  const std::vector<const Target*> all = AllTargets();
  if (dialect == Dialect::PostgreSql) sql.text += " RETURNING " + NameList(all);

  const Result result = Run(std::move(sql));
  if (result.affected == 0) OpenDatabase()->Fail(kConflictState, "The database did not take the new row.");
  std::shared_ptr<Rowset> row = result.rowset;
  std::vector<const Target*> read = all;
  if (dialect == Dialect::Sqlite) {
    // Each statement costs SQLite's driver a compilation, so only what may differ from the record is read back.
    const bool readsAll = HasTriggers();
    std::erase_if(read, [&](const Target* target) {
      const bool isWanted = needsKey && std::ranges::count(key_, target) > 0;
      return !readsAll && !isWanted && !MayHoldOtherwise(values[target->column]);
    });
    if (!read.empty()) row = ReadRow(read, "_rowid_ = last_insert_rowid()");
  }
  if (row) {
    CopyRow(*row, read, values);
  } else if (needsKey && key_.size() == 1 && key_[0]->isAutoIncrement) {
    try {
      if (const std::shared_ptr<Rowset> key = Run({"SELECT @@IDENTITY"}).rowset) CopyRow(*key, key_, values);
    } catch (const DriverError&) {
      // The row is stored, which is what the caller must learn. Without its key it is found by its other values.
    }
  }
}

Values BaseTable::Update(const Values& stored, const Values& changes) const {
  Sql sql{"UPDATE " + name_};
  for (const Target& target : targets_) {
    if (changes[target.column].IsEmpty()) continue;
    sql.text += (sql.arguments.empty() ? " SET " : ", ") + target.name + " = ?";
    sql.arguments.push_back({changes[target.column], target.type});
  }
  Values row = stored;
  Overlay(row, changes);
  if (sql.arguments.empty()) return row;

  std::shared_ptr<Rowset> held;
  const auto mayChange = [&](const Target& target) { return MayHoldOtherwise(changes[target.column]); };
  const bool readsBack = HasTriggers() || std::ranges::any_of(targets_, mayChange);
  const std::optional<_variant_t> rowId = readsBack ? FindRowId(stored) : std::nullopt;
  if (rowId) {
    AppendMatch(sql, stored);
    sql.text += " AND _rowid_ = ?";
    sql.arguments.push_back({*rowId, adBigInt});
    if (Run(std::move(sql)).affected == 0)
      OpenDatabase()->Fail(kConflictState, "No row, or more than one, matches the record.");
    held = ReadRow(AllTargets(), "_rowid_ = ?", {{*rowId, adBigInt}});
  } else {
    held = RunOnOneRow(std::move(sql), stored, true);
  }
  if (held && !held->rows.empty()) {
    CopyRow(*held, AllTargets(), row);
  } else if (rowId) {
    // A new key of SQLite's own numbers moves the row to another rowid.
    try {
      if (std::optional<Values> moved = Reread(row)) row = std::move(*moved);
    } catch (const DriverError&) {
      // The row is written. Without a way to read it back, the record keeps what was written.
    }
  }
  return row;
}

void BaseTable::Delete(const Values& stored) const { RunOnOneRow({"DELETE FROM " + name_}, stored); }

std::optional<Values> BaseTable::Reread(const Values& stored) const {
  const std::vector<const Target*> all = AllTargets();
  Sql sql{"SELECT " + NameList(all) + " FROM " + name_};
  AppendMatch(sql, stored);
  const std::shared_ptr<Rowset> found = Run(std::move(sql)).rowset;
  if (!found || found->rows.empty()) return std::nullopt;
  if (found->rows.size() > 1) OpenDatabase()->Fail(kConflictState, "Several rows match the record.");
  Values values = stored;
  CopyRow(*found, all, values);
  return values;
}

std::shared_ptr<Database> BaseTable::OpenDatabase() const {
  std::shared_ptr<Database> database = database_.lock();
  if (!database) throw _com_error(adErrInvalidConnection, "The connection is closed.");
  return database;
}

Result BaseTable::Run(Sql sql) const {
  return OpenDatabase()->Run(sql.text, sql.arguments, {.timeout = timeout_, .isRepeated = true});
}

std::shared_ptr<Rowset> BaseTable::RunOnOneRow(Sql sql, const Values& stored, bool isReturning) const {
  AppendMatch(sql, stored);
  const Dialect dialect = OpenDatabase()->GetDialect();
  // Even a key can repeat, in inherited tables for one. But some products refuse a subquery on the table being changed.
  if (!FindsByKey(stored) || dialect != Dialect::Other) {
    sql.text += " AND (SELECT COUNT(*) FROM " + name_;
    AppendMatch(sql, stored);
    sql.text += ") = 1";
  }
  if (isReturning && dialect == Dialect::PostgreSql) sql.text += " RETURNING " + NameList(AllTargets());
  const Result result = Run(std::move(sql));
  if (result.affected == 0 && (!result.rowset || result.rowset->rows.empty())) {
    OpenDatabase()->Fail(kConflictState, "No row, or more than one, matches the record.");
  }
  return result.rowset;
}

/// SQLite's rowid of the one row that the record stands for, so that what is written there can be read back. It must
/// never name a row that the record's values do not: it is taken only when they match that row alone. Nothing where the
/// table has no rowid.
std::optional<_variant_t> BaseTable::FindRowId(const Values& stored) const {
  if (OpenDatabase()->GetDialect() != Dialect::Sqlite) return std::nullopt;
  Sql sql{"SELECT _rowid_ FROM " + name_};
  AppendMatch(sql, stored);
  sql.text += " LIMIT 2";
  std::shared_ptr<Rowset> found;
  try {
    found = Run(std::move(sql)).rowset;
  } catch (const DriverError&) {
    return std::nullopt;
  }
  if (!found || found->rows.size() != 1 || found->rows[0].stored.at(0).IsEmptyOrNull()) {
    OpenDatabase()->Fail(kConflictState, "No row, or more than one, matches the record.");
  }
  return found->rows[0].stored[0];
}

std::shared_ptr<Rowset> BaseTable::ReadRow(const std::vector<const Target*>& targets, const CString& condition,
                                           std::vector<Argument> arguments) const {
  try {
    return Run({"SELECT " + NameList(targets) + " FROM " + name_ + " WHERE " + condition, std::move(arguments)}).rowset;
  } catch (const DriverError&) {
    return nullptr;
  }
}

/// Whether SQLite may hold a value that was written, or a default that was not, otherwise than the record has it. It
/// must never answer no for a value that the table then holds in another form: a real that 15 digits do not hold, a
/// decimal, a text that SQLite may take for a number.
bool BaseTable::MayHoldOtherwise(const _variant_t& written) const {
  switch (written.Type()) {
    case VT_EMPTY:
    case VT_DECIMAL:
    case VT_CY:
      return true;
    case VT_R4:
    case VT_R8: {
      std::array<char, 32> digits{};
      std::snprintf(digits.data(), digits.size(), "%.15g", written.Real());
      return std::strtod(digits.data(), nullptr) != written.Real();
    }
    case VT_BSTR:
      return ReadDigits(Trimmed(written.Bytes())).has_value();
    default:
      return false;
  }
}

bool BaseTable::HasTriggers() const {
  if (OpenDatabase()->GetDialect() != Dialect::Sqlite) return false;
  if (!hasTriggers_) {
    const CString where = " WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE";
    const CString schema = table_.schema.IsEmpty() ? "" : OpenDatabase()->QuoteName(table_.schema) + ".";
    Sql sql{"SELECT 1 FROM " + schema + "sqlite_master" + where + " UNION ALL SELECT 1 FROM sqlite_temp_master" + where,
            {{_variant_t(table_.name), adVarWChar}}};
    sql.arguments.push_back(sql.arguments.front());
    try {
      const std::shared_ptr<Rowset> found = Run(std::move(sql)).rowset;
      hasTriggers_ = found && !found->rows.empty();
    } catch (const DriverError&) {
      hasTriggers_ = true;
    }
  }
  return *hasTriggers_;
}

bool BaseTable::KnowsKey(const Values& values) const {
  const auto isMissing = [&](const Target* target) { return values[target->column].IsEmptyOrNull(); };
  return !key_.empty() && std::ranges::none_of(key_, isMissing);
}

/// A key that holds a value which could name another row is no key here, nor one that SQLite holds as a time, which
/// its other values may have to tell apart.
bool BaseTable::FindsByKey(const Values& values) const {
  const bool isSqlite = OpenDatabase()->GetDialect() == Dialect::Sqlite;
  const auto isComparable = [&](const Target* target) {
    const _variant_t& value = values[target->column];
    return IsComparable(*target, value) && !(isSqlite && value.Type() == VT_DATE);
  };
  return KnowsKey(values) && std::ranges::all_of(key_, isComparable);
}

void BaseTable::AppendMatch(Sql& sql, const Values& stored) const {
  const bool knowsKey = FindsByKey(stored);
  const bool isSqlite = OpenDatabase()->GetDialect() == Dialect::Sqlite;
  const char* joint = " WHERE ";
  bool hasCondition = false;
  for (const Target& target : targets_) {
    const _variant_t& value = stored[target.column];
    const bool isWanted =
        knowsKey ? std::ranges::count(key_, &target) > 0 : !value.IsEmpty() && IsComparable(target, value);
    if (!isWanted) continue;
    sql.text += std::exchange(joint, " AND ");
    hasCondition = true;
    if (value.IsEmptyOrNull()) {
      sql.text += target.name + " IS NULL";
    } else if (isSqlite) {
      AppendSqliteCondition(sql, target, value);
    } else {
      sql.text += target.name + " = ?";
      sql.arguments.push_back({value, target.type});
    }
  }
  if (!hasCondition) OpenDatabase()->Fail(kConflictState, "The record has no value that could identify its row.");
}

/// SQLite's driver hands back some values changed, so a row is matched by what the driver would make of it: true for
/// the row that the value was read from, whatever it holds, and for as few others as can be told.
void BaseTable::AppendSqliteCondition(Sql& sql, const Target& target, const _variant_t& value) const {
  const CString& name = target.name;
  switch (value.Type()) {
    case VT_DATE:
      // A time is held as the text it was given. SQLite reads a zone into it, which the driver drops, and reads some
      // spellings not at all: those are left for the other values to tell apart. Times within a millisecond or so of
      // each other count as one, since SQLite reckons in milliseconds.
      sql.text += "IFNULL(NOT (" + name + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NOT substr(" + name +
                  ", 11) GLOB '*[^0-9:. T]*') OR abs(julianday(" + name + ") - julianday(?)) * 86400000 < 1.5, 1)";
      sql.arguments.push_back({value, adDBTimeStamp});
      return;
    case VT_BSTR: {
      // The driver ends a text at a zero character, and spells a blob as its literal X'...'.
      sql.text += "(" + name + " >= ? AND " + name + " < ?";
      sql.arguments.push_back({value, adVarWChar});
      sql.arguments.push_back({_variant_t::FromUtf8(Utf8Text(std::string(value.Bytes()) + '\x01')), adVarWChar});
      if (const std::optional<std::string> bytes = ReadBlobLiteral(value.Bytes())) {
        sql.text += " OR " + name + " = ?";
        sql.arguments.push_back({_variant_t::FromBytes(*bytes), adLongVarBinary});
      }
      sql.text += ")";
      return;
    }
    case VT_BYTES:
      // A text or a number that a blob column holds is read as its bytes, a text only up to a zero character.
      sql.text += "(" + name + " = ? OR typeof(" + name + ") <> 'blob' AND CAST(" + name + " AS BLOB) >= ? AND CAST(" +
                  name + " AS BLOB) < ?)";
      sql.arguments.push_back({value, adLongVarBinary});
      sql.arguments.push_back({value, adLongVarBinary});
      sql.arguments.push_back({_variant_t::FromBytes(std::string(value.Bytes()) + '\x01'), adLongVarBinary});
      return;
    case VT_BOOL:
      // Any number but 0 reads as true, and so does the text "true" in any case.
      sql.text +=
          "(CASE WHEN typeof(" + name + ") = 'text' THEN lower(" + name + ") = 'true' ELSE " + name + " <> 0 END) = ?";
      sql.arguments.push_back({value, target.type});
      return;
    default:
      break;
  }
  // A number that was read rounded is true to the database in that form alone, as is what was written since.
  const VARTYPE type = value.Type();
  const bool isRounded = IsReadRounded(target) || type == VT_R8 || type == VT_R4 || type == VT_DECIMAL || type == VT_CY;
  sql.text += isRounded ? "printf('%!.15g', " + name + ") = printf('%!.15g', ?)" : name + " = ?";
  sql.arguments.push_back({value, target.type});
}

/// SQL Server cannot compare long data. Elsewhere TEXT is the everyday type, and often all that tells two rows apart.
/// A value that may stand for another than the database's own is left out, since it could find a row that is not its
/// own: a time without its zone, one held to less than a microsecond, a 4-byte real that was read with 15 digits.
bool BaseTable::IsComparable(const Target& target, const _variant_t& value) const {
  const Dialect dialect = OpenDatabase()->GetDialect();
  if (target.isLong && dialect == Dialect::SqlServer) return false;
  if (target.isZoned || (value.Type() == VT_DATE && !HoldsMicroseconds(value.Real()))) return false;
  return dialect != Dialect::Sqlite || StorageOf(target.type) != VT_R4;
}

/// SQLite's driver reads every number as SQLite writes it in text, reals with 15 significant digits.
bool BaseTable::IsReadRounded(const Target& target) const {
  const VARTYPE storage = StorageOf(target.type);
  return OpenDatabase()->GetDialect() == Dialect::Sqlite &&
         (storage == VT_R8 || storage == VT_DECIMAL || storage == VT_CY);
}

BaseTable::Sql BaseTable::InsertSql(const Values& values) const {
  Sql sql{"INSERT INTO " + name_};
  sql.arguments.reserve(targets_.size());
  for (const Target& target : targets_) {
    if (values[target.column].IsEmpty()) continue;
    (sql.text += sql.arguments.empty() ? " (" : ", ") += target.name;
    sql.arguments.push_back({values[target.column], target.type});
  }
  sql.text += sql.arguments.empty() ? " DEFAULT VALUES" : ") VALUES (";
  for (std::size_t left = sql.arguments.size(); left > 0; --left) sql.text += left > 1 ? "?, " : "?)";
  return sql;
}

std::vector<const BaseTable::Target*> BaseTable::AllTargets() const {
  std::vector<const Target*> all;
  all.reserve(targets_.size());
  for (const Target& target : targets_) all.push_back(&target);
  return all;
}

CString BaseTable::NameList(const std::vector<const Target*>& targets) {
  CString list;
  for (const Target* target : targets) (list += list.IsEmpty() ? "" : ", ") += target->name;
  return list;
}

void BaseTable::CopyRow(const Rowset& from, const std::vector<const Target*>& targets, Values& values) {
  if (from.rows.empty()) return;
  for (std::size_t index = 0; index < targets.size(); ++index) {
    const Target& target = *targets[index];
    const _variant_t& value = from.rows[0].stored.at(index);
    values[target.column] = from.columns[index].type == target.type ? value : Coerce(value, target.type);
  }
}

}  // namespace dqv::ado
