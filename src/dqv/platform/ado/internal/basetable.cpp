#include "dqv/platform/ado/internal/basetable.h"

#include <algorithm>

#include "dqv/platform/ado/internal/datetext.h"
#include "dqv/platform/ado/internal/schema.h"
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
  const bool canReturn = OpenDatabase()->GetDialect() == Dialect::PostgreSql;
  if (needsKey && canReturn) sql.text += " RETURNING " + NameList(key_);

  const Result result = Run(std::move(sql));
  if (result.affected == 0) OpenDatabase()->Fail(kConflictState, "The database did not take the new row.");
  if (!needsKey) return;
  if (const std::shared_ptr<Rowset> key = canReturn ? result.rowset : ReadInsertedKey()) CopyRow(*key, key_, values);
}

void BaseTable::Update(const Values& stored, const Values& changes) const {
  Sql sql{"UPDATE " + name_};
  for (const Target& target : targets_) {
    if (changes[target.column].IsEmpty()) continue;
    sql.text += (sql.arguments.empty() ? " SET " : ", ") + target.name + " = ?";
    sql.arguments.push_back({changes[target.column], target.type});
  }
  if (!sql.arguments.empty()) RunOnOneRow(std::move(sql), stored);
}

void BaseTable::Delete(const Values& stored) const { RunOnOneRow({"DELETE FROM " + name_}, stored); }

std::optional<Values> BaseTable::Reread(const Values& stored) const {
  std::vector<const Target*> all;
  for (const Target& target : targets_) all.push_back(&target);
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

void BaseTable::RunOnOneRow(Sql sql, const Values& stored) const {
  AppendMatch(sql, stored);
  // Even a key can repeat, in inherited tables for one. But some products refuse a subquery on the table being changed.
  if (!FindsByKey(stored) || OpenDatabase()->GetDialect() != Dialect::Other) {
    sql.text += " AND (SELECT COUNT(*) FROM " + name_;
    AppendMatch(sql, stored);
    sql.text += ") = 1";
  }
  if (Run(std::move(sql)).affected == 0) {
    OpenDatabase()->Fail(kConflictState, "No row, or more than one, matches the record.");
  }
}

bool BaseTable::KnowsKey(const Values& values) const {
  const auto isMissing = [&](const Target* target) { return values[target->column].IsEmptyOrNull(); };
  return !key_.empty() && std::ranges::none_of(key_, isMissing);
}

/// A key that holds a value which could name another row is no key here.
bool BaseTable::FindsByKey(const Values& values) const {
  const auto isComparable = [&](const Target* target) { return IsComparable(*target, values[target->column]); };
  return KnowsKey(values) && std::ranges::all_of(key_, isComparable);
}

void BaseTable::AppendMatch(Sql& sql, const Values& stored) const {
  const bool knowsKey = FindsByKey(stored);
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
      continue;
    }
    // A value that was read rounded is true to the database in that form alone, as is what was written since.
    sql.text +=
        IsReadRounded(target) ? "printf('%!.15g', " + target.name + ") = printf('%!.15g', ?)" : target.name + " = ?";
    sql.arguments.push_back({value, target.type});
  }
  if (!hasCondition) OpenDatabase()->Fail(kConflictState, "The record has no value that could identify its row.");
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

std::shared_ptr<Rowset> BaseTable::ReadInsertedKey() const {
  const Dialect dialect = OpenDatabase()->GetDialect();
  try {
    if (dialect == Dialect::Sqlite) {
      return Run({"SELECT " + NameList(key_) + " FROM " + name_ + " WHERE _rowid_ = last_insert_rowid()"}).rowset;
    }
    if (key_.size() == 1 && key_[0]->isAutoIncrement) return Run({"SELECT @@IDENTITY"}).rowset;
  } catch (const DriverError&) {
    // The row is stored, which is what the caller must learn. Without its key it is found by its other values.
  }
  return nullptr;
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
