#include <netinet/in.h>

#include <future>

#include "databasetest.h"
#include "dqv/db/fdatabaseado.h"
#include "dqv/platform/ado/internal/datasource.h"

namespace dqv {

INSTANTIATE_TEST_SUITE_P(On, DatabaseTest, testing::Values("Sqlite", "PostgreSql"),
                         [](const auto& product) { return product.param; });

namespace {

const CString kJet = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=";

using ConnectionTest = DatabaseFixture;

TEST_F(ConnectionTest, BuildsPlainStringsAsGivenAndQuotesWhatCouldAddKeys) {
  db.ConnectAccess("a b.mdb");
  EXPECT_EQ(db.GetConnectionText(), kJet + "a b.mdb");
  for (const char* path : {"a.mdb", "a.mdb;"}) {
    db.ConnectAccess(path, "pw");
    EXPECT_EQ(db.GetConnectionText(), kJet + "a.mdb;Jet OLEDB:Database Password=pw;");
  }
  db.ConnectAccess("a;Mode=Read;", "'p\"");
  EXPECT_EQ(db.GetConnectionText(), kJet + R"("a;Mode=Read";Jet OLEDB:Database Password="'p""";)");
  db.OpenUDLFile("x.udl;Provider=MSDASQL");
  EXPECT_EQ(db.GetConnectionText(), R"(File Name="x.udl;Provider=MSDASQL")");

  db.ConnectSQLServer("127.0.0.1,1", "cms", "sa", "");
  EXPECT_EQ(db.GetConnectionText(),
            "Provider=SQLOLEDB.1; Data Source=127.0.0.1,1; Initial Catalog=cms; User ID=sa; PWD=");
  db.ConnectSQLServer("127.0.0.1,1", "d;Server=evil", " sa", "x};Driver=evil");
  EXPECT_EQ(ado::ResolveDataSource(db.GetConnectionText()).odbcText,
            "Driver=FreeTDS;Server=127.0.0.1;Port=1;Database={d;Server=evil};UID={ sa};PWD={x}};Driver=evil};"
            "ClientCharset=UTF-8;");
}

TEST_F(ConnectionTest, MapsProvidersToDrivers) {
  const std::pair<CString, const char*> cases[] = {
      {"Provider=SQLOLEDB;Data Source=host\\fleet", "Server=host\\fleet;Client"},
      {"provider=sqloledb.1;data source=tcp:host\\fleet, 99", "Server=host;Port=99;"},
      {"Provider=SQLOLEDB;Data Source=(local);Password='a''b'", "Server=localhost;Port=1433;PWD=a'b;"},
      {"Provider=SQLOLEDB;Initial Catalog=車隊"_ansi, "Database=車隊;"},
      {"Provider=MSDASQL;Data Source=fleet;User ID=u;Persist Security Info=True", "DSN=fleet;UID=u;"},
      {"Provider=MSDASQL;Extended Properties=\"Driver={My SQL};Pwd={a;b}\"", "Driver=My SQL;Pwd={a;b};"},
      {"fleet", "DSN=fleet;"},
  };
  for (const auto& [text, wanted] : cases) EXPECT_THAT(ado::ResolveDataSource(text).odbcText, HasSubstr(wanted));

  for (const char* text : {"Provider=Other", "a=b;c", "=b", "a='b", "a='b'c", "File Name=missing.udl"}) {
    EXPECT_FALSE(db.Open(text));
    EXPECT_TRUE(Traced("Description: The ")) << text;
  }
}

TEST_F(ConnectionTest, ARefusedConnectionIsTracedWithoutItsPassword) {
  EXPECT_FALSE(db.Open(""));
  EXPECT_EQ(db.GetLastErrorText(), "");
  EXPECT_EQ(trace.Text(), "");

  EXPECT_FALSE(db.ConnectSQLServer("127.0.0.1,1", "cms", "sa", "hunter2"));
  EXPECT_THAT(trace.Text(),
              testing::MatchesRegex("Warning: 连接数据库发生异常. 错误信息: [^;]+; 文件: .*ado.cpp; 行: [0-9]+\n"
                                    "Description: .*FreeTDS.*\r\nState: 08S01, Native: 20009, .*\r\n\r\n"));
  EXPECT_FALSE(db.Open("Provider=SQLOLEDB;PWD=hunter2;hunter2"));
  EXPECT_THAT(trace.Text(), Not(HasSubstr("hunter2")));
  EXPECT_EQ(db.GetState(), adStateClosed);
}

TEST_F(ConnectionTest, AServerThatNeverAnswersTimesOut) {
  const Descriptor listener(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  socklen_t size = sizeof address;
  auto* const generic = reinterpret_cast<sockaddr*>(&address);
  ASSERT_TRUE(bind(listener.Get(), generic, size) == 0 && listen(listener.Get(), 4) == 0 &&
              getsockname(listener.Get(), generic, &size) == 0);

  ASSERT_TRUE(db.SetConnectTimeOut(1));
  EXPECT_FALSE(db.Open(Formatted("Driver=PostgreSQL Unicode;Server=127.0.0.1;UID=u;Database=d;CommLog=0;Port=%d",
                                 ntohs(address.sin_port))));
  EXPECT_TRUE(Traced("timeout expired"));
}

TEST_F(ConnectionTest, OpensOnlyFilesThatExistAndAreDatabases) {
  EXPECT_FALSE(db.ConnectAccess(scratch.Path("missing.db")));
  EXPECT_FALSE(db.ConnectAccess(scratch.Write("notes.txt", std::string(500, 'x'))));
  EXPECT_TRUE(Traced("not a database"));
  const CString access = scratch.Write("cut.mdb", "\0\1\0\0Standard Jet DB\0"s);
  EXPECT_THAT(ado::ResolveDataSource(kJet + access).odbcText, HasSubstr("MDBTools"));

  const std::string odd = "a;b=c%41#{d}.db";
  ASSERT_TRUE(db.ConnectAccess(scratch.Write(odd, ""), "unchecked"));
  Run("CREATE TABLE t (a INTEGER)");
  EXPECT_THAT(scratch.Read(odd), testing::StartsWith("SQLite format 3"));
  EXPECT_THAT(scratch.List(), ElementsAre(odd, "cut.mdb", "notes.txt"));
  EXPECT_EQ(db.GetProviderName(), "Microsoft.Jet.OLEDB.4.0");
}

TEST_F(SqliteTest, ReadsDataLinkFiles) {
  AddCars();
  const CString link =
      "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + db.GetConnectionText() + "\r\n";
  const std::u16string wide = u'\xFEFF' + AnsiToUtf16(link);
  for (const std::string& bytes :
       {link.Bytes(), std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)}) {
    ASSERT_TRUE(db.OpenUDLFile(scratch.Write("fleet.udl", bytes)));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM car"), "5");
  }
  EXPECT_FALSE(db.OpenUDLFile(scratch.Write("loop.udl", "File Name=" + scratch.Path("loop.udl"))));
}

TEST_P(DatabaseTest, ClosingEndsRecordSetsAndTransactionsAndOpenStartsAgain) {
  AddCars();
  ASSERT_TRUE(rs.Open("SELECT * FROM car"));
  EXPECT_FALSE(db.SetMode(adModeRead));
  EXPECT_TRUE(Traced("Warning: SetMode 发生异常"));
  db.BeginTrans();
  Run("DELETE FROM car");
  { const CAdoConnection copy = db; }
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_FALSE(db.Execute("SELECT 1"));

  ASSERT_TRUE(db.SetMode(adModeRead) && db.SetConnectTimeOut(40) && db.Open() && db.Open());
  EXPECT_EQ(db.GetConnectTimeOut(), 40);
  EXPECT_EQ(db.GetDefaultDatabase(), isPostgreSql ? "postgres" : "");
  EXPECT_FALSE(db.Execute("DELETE FROM car"));
  ASSERT_TRUE(rs.Open());
  EXPECT_EQ(rs.GetRecordCount(), 5);
  EXPECT_FALSE(rs.AddNew());
}

TEST_P(DatabaseTest, ExecutesAndReportsTheDriversErrors) {
  AddCars();
  EXPECT_EQ(db.Execute("UPDATE car SET seats = 1 WHERE id = 99")->GetState(), adStateClosed);
  rs = db.Execute("car", adCmdTable);
  EXPECT_EQ(rs.GetRecordCount(), 5);
  EXPECT_FALSE(rs.Supports(adUpdate));

  EXPECT_EQ(db.Execute("SELECT * FROM 无此表"_ansi), nullptr);
  EXPECT_TRUE(Traced("Warning: Execute 方法发生异常. 错误信息: "));
  EXPECT_GE(db.GetLastErrorText().Find("无此表"_ansi), 0);
  EXPECT_EQ(db.GetError(0)->GetSQLState(), isPostgreSql ? "42P01" : "HY000");
  EXPECT_FALSE(db.GetError(-1) || db.GetError(db.GetErrors()->GetCount()) || Traced("Warning"));

  EXPECT_FALSE(rs.Open("SELEC"));
  EXPECT_TRUE(Traced("Warning: 打开记录集发生异常"));
  EXPECT_THAT(trace.Text(), HasSubstr("syntax error"));
}

TEST_P(DatabaseTest, TransactionsNestAndSurviveARefusedStatement) {
  Run("CREATE TABLE t (n INTEGER PRIMARY KEY)");
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_EQ(db.BeginTrans(), 1);
  EXPECT_EQ(db.BeginTrans(), 2);
  Run("INSERT INTO t VALUES (1)");
  EXPECT_TRUE(db.CommitTrans());
  EXPECT_EQ(db.BeginTrans(), 2);
  Run("INSERT INTO t VALUES (2)");
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES (1)"));
  EXPECT_TRUE(db.RollbackTrans());
  EXPECT_TRUE(db.CommitTrans());

  db.BeginTrans();
  Run("INSERT INTO t VALUES (3)");
  EXPECT_TRUE(db.RollbackTrans());
  Run("INSERT INTO t VALUES (4)");
  ASSERT_TRUE(db.Open());
  EXPECT_EQ(Query("SELECT n FROM t ORDER BY n"), "1 4");
}

TEST_P(DatabaseTest, ACommitThatFailsRollsBack) {
  Run("CREATE TABLE t (n INTEGER PRIMARY KEY, parent INTEGER REFERENCES t DEFERRABLE INITIALLY DEFERRED)");
  db.BeginTrans();
  Run("INSERT INTO t VALUES (1, 7)");
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_GE(CString(db.GetLastErrorText()).MakeUpper().Find("FOREIGN KEY"), 0);
  Run("INSERT INTO t VALUES (2, 2)");
  ASSERT_TRUE(db.Open());
  EXPECT_EQ(Query("SELECT n FROM t"), "2");
}

TEST_F(SqliteTest, TheRestOfATransactionThatWasLostIsNotCommitted) {
  Run("CREATE TABLE t (n INTEGER PRIMARY KEY)");
  db.BeginTrans();
  Run("INSERT INTO t VALUES (1)");
  EXPECT_FALSE(db.Execute("INSERT OR ROLLBACK INTO t VALUES (1)"));
  EXPECT_FALSE(db.Execute("INSERT INTO t VALUES (2)"));
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_EQ(Query("SELECT COUNT(*) FROM t"), "0");
}

TEST_P(DatabaseTest, AnEndlessQueryTimesOutOrIsCancelled) {
  const char* endless = isPostgreSql
                            ? "SELECT pg_sleep(1000)"
                            : "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n FROM c) SELECT COUNT(*) FROM c";
  CAdoCommand command(&db, endless);
  ASSERT_TRUE(command.SetCommandTimeOut(1));
  EXPECT_FALSE(command.Execute());
  EXPECT_EQ(db.GetError(0)->GetSQLState(), isPostgreSql ? "57014" : "HYT00");

  command.SetCommandTimeOut(0);
  db.GetConnection()->PutCommandTimeout(0);
  const auto expectCancelled = [](auto& object, const auto& run) {
    std::future<bool> result = std::async(std::launch::async, run);
    while (result.wait_for(50ms) == std::future_status::timeout) EXPECT_TRUE(object.Cancel());
    EXPECT_FALSE(result.get());
  };
  expectCancelled(command, [&] { return command.Execute() != nullptr; });
  expectCancelled(db, [&] { return db.Execute(endless) != nullptr; });
  expectCancelled(rs, [&] { return rs.Open(endless) != FALSE; });
  EXPECT_TRUE(db.Cancel());
  EXPECT_EQ(Query("SELECT 1"), "1");
}

TEST_P(DatabaseTest, ListsTablesColumnsAndKeys) {
  AddCars();
  Run("CREATE TABLE a_b (day DATE, car INTEGER REFERENCES car (id), PRIMARY KEY (day, car))");
  Run("CREATE TABLE axb (other INTEGER)");
  const auto list = [&](SchemaEnum schema, const char* filter, std::initializer_list<const char*> fields) {
    rs = db.OpenSchema(schema);
    CString text;
    for (BOOL isOn = rs.SetFilter(filter); isOn && !rs.IsEOF(); isOn = rs.MoveNext()) {
      for (const char* field : fields) text += Get<CString>(rs, field) + ' ';
    }
    return text;
  };
  EXPECT_EQ(list(adSchemaTables, "TABLE_NAME LIKE 'c*'", {"TABLE_NAME", "TABLE_TYPE"}), "car TABLE ");
  EXPECT_EQ(list(adSchemaColumns, "TABLE_NAME LIKE 'a*'", {"ORDINAL_POSITION", "COLUMN_NAME", "DATA_TYPE"}),
            "1 day 133 2 car 3 1 other 3 ");
  EXPECT_EQ(list(adSchemaColumns, "COLUMN_NAME = plate", {"IS_NULLABLE"}), "FALSE ");
  EXPECT_EQ(list(adSchemaPrimaryKeys, "TABLE_NAME = a_b", {"COLUMN_NAME", "ORDINAL"}), "day 1 car 2 ");
  EXPECT_EQ(list(adSchemaForeignKeys, "", {"FK_TABLE_NAME", "FK_COLUMN_NAME", "PK_TABLE_NAME", "PK_COLUMN_NAME"}),
            "a_b car car id ");
  EXPECT_FALSE(db.OpenSchema(static_cast<SchemaEnum>(12)));
  EXPECT_TRUE(Traced("Warning: OpenSchema方法发生异常"));
}

TEST_F(PostgreSqlTest, AServerThatDiesFailsEveryCallUntilTheNextOpen) {
  CAdoConnection stranger;
  EXPECT_FALSE(stranger.Open(Cluster()->ConnectionText("hunter2")));
  EXPECT_TRUE(Traced("password authentication failed"));
  EXPECT_THAT(trace.Text(), Not(HasSubstr("hunter2")));

  AddCars();
  ASSERT_TRUE(rs.Open("SELECT * FROM car ORDER BY id"));
  db.BeginTrans();
  Run("DELETE FROM car WHERE id = 5");
  Cluster().reset();

  EXPECT_TRUE(rs.PutCollect("seats", 1));
  EXPECT_FALSE(rs.Update());
  EXPECT_TRUE(Traced("Warning: Update 方法发生异常"));
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_FALSE(db.Execute("SELECT 1"));
  EXPECT_FALSE(rs.Requery());
  EXPECT_EQ(Dump(rs, 1), "1 2 3 4 5");
  UsePostgreSql();
}

TEST(Facade, ConnectsOnceUntilItIsClosed) {
  const test::ScratchFolder scratch;
  CFDatabaseAdo facade;
  EXPECT_FALSE(facade.ConnectDB(scratch.Path("fleet.db"), "", ""));
  const CString path = scratch.Write("fleet.db", "");
  ASSERT_TRUE(facade.ConnectDB(path, "", ""));
  EXPECT_TRUE(facade.ConnectDB("elsewhere", "", ""));
  EXPECT_EQ(facade.m_adoConnection.GetConnectionText(), kJet + path + ';');
  EXPECT_TRUE(facade.m_adoRecordSet.Open("SELECT 1"));

  facade.CloseDB();
  EXPECT_FALSE(facade.m_adoConnection.IsOpen());
  EXPECT_TRUE(facade.ConnectDB(path, "", "pw") && facade.m_adoRecordSet.Open());
}

TEST(Facade, ConvertsTimesToTextAndBack) {
  const COleDateTime time(2024, 3, 25, 7, 8, 9);
  EXPECT_EQ(CFDatabaseAdo::COleDateTimeToString(time), "2024-03-25 07:08:09");
  EXPECT_EQ(CFDatabaseAdo::StringToCOleDateTime("2024/03/25T07.08.09"), time);
  EXPECT_EQ(CFDatabaseAdo::StringToCOleDateTime("2024-03-25"), COleDateTime(2024, 3, 25, 0, 0, 0));
  const COleDateTime invalid = CFDatabaseAdo::StringToCOleDateTime("2024-02-30 00:00:00");
  EXPECT_EQ(CFDatabaseAdo::COleDateTimeToString(invalid), "-001--1--1 -1:-1:-1");
}

}  // namespace
}  // namespace dqv
