#pragma once

#include <optional>

#include "dqv/db/adocommand.h"
#include "dqv/db/adorecordset.h"
#include "support/postgrescluster.h"

namespace dqv {

/// An open connection to an empty database.
class DatabaseFixture : public testing::Test {
 protected:
  /// Every test that uses it has "PostgreSql" in its name, which makes ctest run them all in one process.
  static std::optional<test::PostgresCluster>& Cluster() {
    static std::optional<test::PostgresCluster> cluster;
    return cluster;
  }

  void UseSqlite() { ASSERT_TRUE(db.ConnectAccess(scratch.Write("车队.db", ""))) << trace.Text(); }

  void UsePostgreSql() {
    if (!Cluster()) Cluster().emplace();
    isPostgreSql = true;
    ASSERT_TRUE(db.Open(Cluster()->ConnectionText())) << trace.Text();
    Run("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
  }

  /// `sql` is UTF-8, with SERIAL and BYTEA for what the two products spell differently.
  void Run(const char* sql) {
    CString text = Utf8ToAnsi(Utf8View(sql));
    if (!isPostgreSql) text.Replace("SERIAL", "INTEGER");
    if (!isPostgreSql) text.Replace("BYTEA", "BLOB");
    ASSERT_TRUE(db.Execute(text)) << text << db.GetLastErrorText();
  }

  void AddCars() {
    Run("CREATE TABLE car (id SERIAL PRIMARY KEY, plate VARCHAR(20) NOT NULL UNIQUE, seats INTEGER, seen TIMESTAMP)");
    Run("INSERT INTO car (plate, seats, seen) VALUES ('bus', 40, '2024-03-05 07:08:09'), ('Van', 8, NULL), "
        "('粤B 1', 40, '2023-12-31 23:59:59'), ('O''Neil', NULL, '2024-03-06 00:00:00'), ('Cab', 4, NULL)");
  }

  /// Every record as UTF-8, with ',' between fields and ' ' between records. Ends after the last.
  static std::string Dump(CAdoRecordSet& records, long fields = -1) {
    std::string text;
    for (BOOL isOn = records.MoveFirst(); isOn && !records.IsEOF(); isOn = records.MoveNext()) {
      for (long field = 0; field < (fields < 0 ? records.GetFieldsCount() : fields); ++field) {
        text += field > 0 ? "," : text.empty() ? "" : " ";
        text += AnsiToUtf8(Get<CString>(records, field)).view();
      }
    }
    return text;
  }

  std::string Query(const char* sql) {
    CAdoRecordSet result(&db);
    EXPECT_TRUE(result.Open(Utf8ToAnsi(Utf8View(sql)).GetString())) << sql << db.GetLastErrorText();
    return Dump(result);
  }

  template <class T>
  static T Get(const CAdoRecordSet& records, const ItemKey& field) {
    T value{};
    EXPECT_TRUE(records.GetCollect(field, value));
    return value;
  }
  int Id() const { return Get<int>(rs, "id"); }

  /// True when the trace has gained this text since the last call.
  testing::AssertionResult Traced(std::string_view wanted) {
    const std::string all = trace.Text();
    const std::string fresh = all.substr(std::exchange(traceSeen_, all.size()));
    return testing::AssertionResult(fresh.find(wanted) != std::string::npos) << "the trace has: " << fresh;
  }

  test::ScratchFolder scratch;
  test::TraceCapture trace;
  CAdoConnection db;
  CAdoRecordSet rs{&db};
  bool isPostgreSql = false;

 private:
  std::size_t traceSeen_ = 0;
};

class SqliteTest : public DatabaseFixture {
  void SetUp() override { UseSqlite(); }
};

class PostgreSqlTest : public DatabaseFixture {
  void SetUp() override { UsePostgreSql(); }
};

/// What must hold on both.
class DatabaseTest : public DatabaseFixture, public testing::WithParamInterface<std::string> {
  void SetUp() override { GetParam() == "Sqlite" ? UseSqlite() : UsePostgreSql(); }
};

}  // namespace dqv
