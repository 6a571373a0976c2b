#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dqv/platform/ado/internal/database.h"
#include "dqv/platform/ado/internal/schema.h"

namespace dqv::ado {

/// The one table behind a result, and the statements that write its rows. Values are always bound and names quoted.
///
/// A row is found by its primary key. When the table has none, or the result lacks a part of it, the row is found by
/// all of its values that are held as the database holds them, and by the others only in the form in which they were
/// read. The statement itself makes sure that no second row matches.
///
/// What a write leaves in the record is the row as the database then holds it, where the row can be read back.
class BaseTable {
 public:
  /// Null when the query is not of one table. Marks the columns that can be written, and those of the key.
  static std::shared_ptr<BaseTable> Find(const std::shared_ptr<Database>& database, const CString& sql,
                                         std::vector<Column>& columns, long timeout);

  // Each throws, and changes nothing, unless it meets exactly one row. `stored` is the row as it was read.

  /// Adds to `values` the key that the database chose.
  void Insert(Values& values) const;
  /// The row as it is now held.
  Values Update(const Values& stored, const Values& changes) const;
  void Delete(const Values& stored) const;
  /// The row as the database has it now; nothing when it has gone.
  std::optional<Values> Reread(const Values& stored) const;

 private:
  struct Target {
    std::size_t column;
    CString name;  ///< Quoted.
    DataTypeEnum type;
    bool isLong;
    bool isAutoIncrement;
    bool isZoned;
  };

  struct Sql {
    CString text;
    std::vector<Argument> arguments{};
  };

  std::shared_ptr<Database> OpenDatabase() const;
  Result Run(Sql sql) const;
  /// With `isReturning`, the row as it is now held, where the database can return it.
  std::shared_ptr<Rowset> RunOnOneRow(Sql sql, const Values& stored, bool isReturning = false) const;
  std::optional<_variant_t> FindRowId(const Values& stored) const;
  std::shared_ptr<Rowset> ReadRow(const std::vector<const Target*>& targets, const CString& condition,
                                  std::vector<Argument> arguments = {}) const;
  bool MayHoldOtherwise(const _variant_t& written) const;
  bool HasTriggers() const;
  bool KnowsKey(const Values& values) const;
  bool FindsByKey(const Values& values) const;
  void AppendMatch(Sql& sql, const Values& stored) const;
  void AppendSqliteCondition(Sql& sql, const Target& target, const _variant_t& value) const;
  bool IsComparable(const Target& target, const _variant_t& value) const;
  bool IsReadRounded(const Target& target) const;
  Sql InsertSql(const Values& values) const;

  std::vector<const Target*> AllTargets() const;
  static CString NameList(const std::vector<const Target*>& targets);
  static void CopyRow(const Rowset& from, const std::vector<const Target*>& targets, Values& values);

  std::weak_ptr<Database> database_;
  long timeout_ = 0;
  CString name_;  ///< Quoted.
  TableName table_;
  /// Asked once for each open record set. It must never hide a trigger from a set opened after the trigger was made.
  mutable std::optional<bool> hasTriggers_;
  std::vector<Target> targets_;
  std::vector<const Target*> key_;
};

}  // namespace dqv::ado
