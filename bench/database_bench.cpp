#include <malloc.h>

#include <array>

#include "dqv/db/adorecordset.h"
#include "dqv/platform/ado/internal/datasource.h"
#include "dqv/platform/ado/internal/odbc.h"
#include "measure.h"
#include "support/scratchfolder.h"

using namespace dqv;
using namespace dqv::bench;
using namespace std::literals;

namespace {

constexpr int kManyRows = 200'000;
constexpr int kFewRows = 20'000;
constexpr const char* kColumns =
    "(id INTEGER PRIMARY KEY, car INTEGER, odometer BIGINT, speed DOUBLE, plate VARCHAR(40), seen DATETIME)";

/// The same file through the same driver, with nothing in between.
class BareOdbc {
 public:
  explicit BareOdbc(const CString& connectionText) {
    SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &environment_);
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, ado::OdbcNumber(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    Check(SQLDriverConnect(connection_, nullptr, ado::OdbcText(ado::ResolveDataSource(connectionText).odbcText),
                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_);
  }

  ~BareOdbc() {
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
  }

  void Fetch(const std::string& sql, int rows) {
    Run(sql);
    for (SQLUSMALLINT index = 0; index < kCount; ++index) {
      Check(SQLBindCol(statement_, index + 1, kCTypes[index], Buffer(index), sizeof plate_, &lengths_[index]));
    }
    while (SQL_SUCCEEDED(SQLFetch(statement_))) --rows;
    Require(rows == 0, "bare fetch");
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
  }

  void Insert(bool givesKey) {
    Run("DELETE FROM added");
    Run("BEGIN");
    Check(SQLPrepare(statement_, ado::OdbcText("INSERT INTO added VALUES (?, ?, ?, ?, ?, ?)"), SQL_NTS));
    lengths_ = {givesKey ? 0 : SQL_NULL_DATA, 0, 0, 0, SQL_NTS, 0};
    for (SQLUSMALLINT index = 0; index < kCount; ++index) {
      Check(SQLBindParameter(statement_, index + 1, SQL_PARAM_INPUT, kCTypes[index], kSqlTypes[index], sizeof plate_, 0,
                             Buffer(index), sizeof plate_, &lengths_[index]));
    }
    for (id_ = 1; id_ <= kFewRows; ++id_) Check(SQLExecute(statement_));
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    Run("COMMIT");
  }

 private:
  static constexpr SQLUSMALLINT kCount = 6;
  static constexpr std::array<SQLSMALLINT, kCount> kCTypes = {SQL_C_SLONG,  SQL_C_SLONG, SQL_C_SBIGINT,
                                                              SQL_C_DOUBLE, SQL_C_CHAR,  SQL_C_TYPE_TIMESTAMP};
  static constexpr std::array<SQLSMALLINT, kCount> kSqlTypes = {SQL_INTEGER, SQL_INTEGER, SQL_BIGINT,
                                                                SQL_DOUBLE,  SQL_VARCHAR, SQL_TYPE_TIMESTAMP};

  static void Check(SQLRETURN result) { Require(SQL_SUCCEEDED(result) || result == SQL_NO_DATA, "bare ODBC call"); }
  void Run(const std::string& sql) { Check(SQLExecDirect(statement_, ado::OdbcText(sql), SQL_NTS)); }
  void* Buffer(int index) {
    return std::array<void*, kCount>{&id_, &car_, &odometer_, &speed_, &plate_, &seen_}[index];
  }

  SQLHANDLE environment_ = nullptr;
  SQLHANDLE connection_ = nullptr;
  SQLHANDLE statement_ = nullptr;
  std::array<SQLLEN, kCount> lengths_{};
  int id_ = 0;
  int car_ = 7;
  long odometer_ = 1L << 40;
  double speed_ = 61.5;
  std::array<char, 64> plate_{"粤B 12345"};
  SQL_TIMESTAMP_STRUCT seen_{2024, 3, 5, 7, 8, 9, 0};
};

std::string SelectRows(int rows) { return "SELECT * FROM track WHERE id <= " + std::to_string(rows); }

void Walk(CAdoConnection& db, int rows) {
  CAdoRecordSet records(&db);
  Require(records.Open(SelectRows(rows).c_str()), "open");
  int id = 0;
  int car = 0;
  long odometer = 0;
  double speed = 0;
  CString plate;
  COleDateTime seen;
  for (; !records.IsEOF(); records.MoveNext()) {
    Require(records.GetCollect("id", id) && records.GetCollect("car", car) &&
                records.GetCollect("odometer", odometer) && records.GetCollect("speed", speed) &&
                records.GetCollect("plate", plate) && records.GetCollect("seen", seen),
            "read");
  }
  Require(id == rows && seen.GetYear() == 2024, "walk");
}

void Add(CAdoConnection& db, bool givesKey) {
  const CString plate = "粤B 12345"_ansi;
  const COleDateTime seen(2024, 3, 5, 7, 8, 9);
  CAdoRecordSet records(&db);
  Require(db.Execute("DELETE FROM added") && records.Open("SELECT * FROM added") && db.BeginTrans() == 1, "begin");
  for (int id = 1; id <= kFewRows; ++id) {
    Require(records.AddNew() && (!givesKey || records.PutCollect("id", id)) && records.PutCollect("car", 7) &&
                records.PutCollect("odometer", 1L << 40) && records.PutCollect("speed", 61.5) &&
                records.PutCollect("plate", plate) && records.PutCollect("seen", seen) && records.Update(),
            "add");
  }
  Require(db.CommitTrans(), "commit");
}

/// Open, in the order opposite to the key's.
void OpenSorted(CAdoRecordSet& records, int rows, LockTypeEnum lock = adLockOptimistic) {
  Require(records.Open(SelectRows(rows).c_str(), adCmdText, adOpenStatic, lock) && records.SetSort("speed DESC"),
          "open sorted");
}

/// Every tenth plate ends in 0.
void FindTenth(CAdoRecordSet& records, int rows) {
  int found = 0;
  records.MoveFirst();
  for (BOOL isFound = records.Find("plate LIKE '*0'"); isFound; isFound = records.FindNext()) ++found;
  Require(found == rows / 10, "find");
}

void VisitByBookmark(CAdoRecordSet& records, int rows) {
  int visited = 0;
  for (records.MoveFirst(); !records.IsEOF(); records.MoveNext()) {
    Require(records.SetBookmark(records.GetBookmark()) != 0, "bookmark");
    ++visited;
  }
  Require(visited == rows, "visit");
}

void DeleteEveryOther(CAdoConnection& db, int rows) {
  CAdoRecordSet records(&db);
  OpenSorted(records, rows, adLockBatchOptimistic);
  for (records.MoveFirst(); !records.IsEOF(); records.MoveNext()) {
    Require(records.Delete(adAffectCurrent) && records.MoveNext(), "delete");
  }
  Require(records.GetRecordCount() == rows / 2, "deleted");
}

}  // namespace

int main() {
  const test::ScratchFolder scratch;
  CAdoConnection db;
  Require(db.ConnectAccess(scratch.Write("fleet.db", "")) && db.Execute(Formatted("CREATE TABLE track %s", kColumns)) &&
              db.Execute(Formatted("CREATE TABLE added %s", kColumns)),
          "create");
  Require(db.Execute(Formatted("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %d) "
                               "INSERT INTO track SELECT n, n / 200, n * 100000, n / 7.0, '粤B ' || n, "
                               "datetime('2024-03-05', n || ' seconds') FROM c"_ansi,
                               kManyRows)) != nullptr,
          "fill");
  BareOdbc bare(db.GetConnectionText());

  const Work walk = [&] { Walk(db, kManyRows); };
  const Work fetch = [&] { bare.Fetch(SelectRows(kManyRows), kManyRows); };
  Report("open and walk 200,000 rows / bare ODBC fetch", Ratio(walk, fetch), 2.5);
  Report("open and walk 200,000 rows / 20,000 rows", Ratio(walk, [&] { Walk(db, kFewRows); }), 13);
  // Above, the small run lives in memory that the large one left behind, and only the large one pays for new pages.
  const auto onEmptyHeap = [&](int rows) -> Work {
    return [&db, rows] {
      Walk(db, rows);
      malloc_trim(0);
    };
  };
  Report("the same, each on an empty heap", Ratio(onEmptyHeap(kManyRows), onEmptyHeap(kFewRows)), 13);

  // Under a sort, with the record sets already open: what is measured is the moving.
  CAdoRecordSet many(&db);
  CAdoRecordSet few(&db);
  OpenSorted(many, kManyRows);
  OpenSorted(few, kFewRows);
  Report("sorted, Find and FindNext of 10%: 200,000 rows / 20,000",
         Ratio([&] { FindTenth(many, kManyRows); }, [&] { FindTenth(few, kFewRows); }), 13);
  Report("sorted, a bookmark got and set on each: 200,000 / 20,000",
         Ratio([&] { VisitByBookmark(many, kManyRows); }, [&] { VisitByBookmark(few, kFewRows); }), 13);
  Report("sorted, open and batch-delete every other: 200,000 / 20,000",
         Ratio([&] { DeleteEveryOther(db, kManyRows); }, [&] { DeleteEveryOther(db, kFewRows); }), 13);

  for (const bool givesKey : {true, false}) {
    Report("20,000 AddNew and Update"s + (givesKey ? "" : ", reading back each key") + " / bare prepared insert",
           Ratio([&] { Add(db, givesKey); }, [&] { bare.Insert(givesKey); }), 3);
  }
}
