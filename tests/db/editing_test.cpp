/*
 * Checks that an edit made through a recordset reaches just the row it was read from, or is
 * refused, and that the recordset then shows what the table holds. Query reads the table through a
 * recordset of its own, to be compared with a Dump of rs. PutCollect starts an edit, and Update or
 * a move to another record writes it; under adLockBatchOptimistic it waits for UpdateBatch.
 * EXPECT_FALSE around PutCollect && Update passes when either step refuses.
 */
#include "databasetest.h"

namespace dqv {
namespace {

constexpr const char* kCars = "SELECT id, plate, seats FROM car ORDER BY id";

TEST_P(DatabaseTest, AddsChangesAndDeletesByKey) {
  AddCars();
  ASSERT_TRUE(rs.Open(kCars));
  EXPECT_TRUE(rs.AddNew() && rs.PutCollect("plate", "new"));
  EXPECT_EQ(rs.GetEditMode(), adEditAdd);
  // The unwritten record is already counted. Its unset seats do not read as null until Update,
  // which also brings the id that the database gave.
  EXPECT_EQ(rs.GetRecordCount(), 6);
  EXPECT_FALSE(rs.IsFieldNull("seats"));
  ASSERT_TRUE(rs.Update()) << db.GetLastErrorText();
  EXPECT_EQ(Id(), 6);
  EXPECT_TRUE(rs.IsFieldNull("seats"));
  // The key itself changes from 6 to 60, and the next edit has to find the row by the new key.
  // MoveFirst writes that edit without a call of Update.
  EXPECT_TRUE(rs.PutCollect("id", 60) && rs.Update() && rs.PutCollect(2, 9) && rs.MoveFirst());

  EXPECT_TRUE(rs.PutCollect("seats", 1) && rs.CancelUpdate() && rs.CancelUpdate());
  EXPECT_EQ(Get<int>(rs, "seats"), 40);
  EXPECT_TRUE(rs.MoveNext() && rs.Delete());
  EXPECT_FALSE(rs.Delete() || rs.PutCollect("seats", 1));
  EXPECT_TRUE(rs.MoveNext());
  EXPECT_EQ(Id(), 3);
  // A group is what a filter selects, so without one the call is refused. With seats = 40 it
  // removes ids 1 and 3.
  EXPECT_FALSE(rs.Delete(adAffectGroup));
  EXPECT_TRUE(rs.SetFilter("seats = 40") && rs.Delete(adAffectGroup) && rs.SetFilter(""));
  EXPECT_EQ(Dump(rs), "4,O'Neil, 5,Cab,4 60,new,9");
  EXPECT_EQ(Query(kCars), Dump(rs));

  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) ASSERT_TRUE(rs.Delete());
  EXPECT_EQ(Query(kCars), "");
}

TEST_P(DatabaseTest, ARefusedUpdateChangesNothingAndLeavesNoEdit) {
  AddCars();
  const std::string before = Query(kCars);
  ASSERT_TRUE(rs.Open(kCars));
  EXPECT_TRUE(rs.AddNew() && rs.PutCollect("plate", "Van"));
  // The move has to write the new record first, and Van is already taken. Close fails for the same
  // reason and leaves the recordset open with its edit pending; only the refused Update ends the
  // edit.
  EXPECT_FALSE(rs.MoveFirst());
  rs.Close();
  EXPECT_TRUE(Traced("Warning: 关闭记录集发生异常"));
  EXPECT_FALSE(rs.Update());
  EXPECT_TRUE(Traced("Warning: Update 方法发生异常"));
  EXPECT_GE(rs.GetLastError().Find("plate"), 0);
  EXPECT_EQ(rs.GetEditMode(), adEditNone);
  EXPECT_FALSE(rs.PutCollect("seats", "many"));

  // The row vanishes behind the recordset's back. Writing to it fails, and the recordset keeps
  // showing the old values, those of the lost row included.
  Run("DELETE FROM car WHERE id = 1");
  EXPECT_FALSE(rs.PutCollect("seats", 2) && rs.Update());
  EXPECT_FALSE(rs.Delete());
  EXPECT_EQ(Dump(rs), before);
  EXPECT_TRUE(rs.AddNew() && rs.PutCollect("plate", "after") && rs.Update());
}

TEST_P(DatabaseTest, WithoutAKeyOnlyARowThatHasNoTwinIsWritten) {
  Run("CREATE TABLE t (a INTEGER, b TEXT, c TIMESTAMP)");
  Run("INSERT INTO t VALUES (1, 'twin', NULL), (1, 'twin', NULL), (1, 'x', '2024-03-05 07:08:09.123456')");
  // A character that the code page lacks must not keep the row from being found.
  Run(isPostgreSql ? "UPDATE t SET b = chr(128512) WHERE b = 'x'" : "UPDATE t SET b = char(128512) WHERE b = 'x'");
  ASSERT_TRUE(rs.Open("SELECT * FROM t ORDER BY b"));
  // Without a key a row is looked up by its values, and these match two rows, so neither may be
  // written.
  EXPECT_FALSE(rs.PutCollect("a", 2) && rs.Update());
  EXPECT_FALSE(rs.Delete());
  EXPECT_TRUE(rs.MoveLast() && rs.PutCollect("a", 3) && rs.Update()) << db.GetLastErrorText();
  EXPECT_EQ(Query("SELECT a FROM t ORDER BY a"), "1 1 3");
}

TEST_F(SqliteTest, WithoutAKeyARealThatIsReadRoundedStillFindsOnlyItsOwnRow) {
  // The driver hands back 15 digits, so the first and second rows both read as 0.3.
  Run("CREATE TABLE t (speed REAL, plate TEXT)");
  Run("INSERT INTO t VALUES (0.1 + 0.2, 'a'), (0.3, 'a'), (0.1 + 0.2, 'c'), (1.0 / 3, 'd')");
  // The comparison runs inside SQLite on the full value: 0 for 0.1 + 0.2 and 1 for 0.3, a
  // difference that reading speed would not show.
  constexpr const char* kRows = "SELECT rowid, speed = 0.3, plate FROM t ORDER BY rowid";
  const std::string before = Query(kRows);
  ASSERT_TRUE(rs.Open("SELECT * FROM t ORDER BY rowid"));
  EXPECT_FALSE(rs.PutCollect("plate", "b") && rs.Update());
  EXPECT_FALSE(rs.Delete());
  EXPECT_EQ(Query(kRows), before);

  EXPECT_TRUE(rs.Move(2) && rs.PutCollect("plate", "e") && rs.Update()) << db.GetLastErrorText();
  EXPECT_TRUE(rs.MoveNext() && rs.PutCollect("plate", "f") && rs.Update()) << db.GetLastErrorText();
  EXPECT_TRUE(rs.Delete()) << db.GetLastErrorText();
  EXPECT_EQ(Query(kRows), "1,0,a 2,1,a 3,0,e");
}

TEST_F(SqliteTest, WithoutAKeyATimeFindsItsRowHoweverItIsSpelled) {
  // SQLite keeps a time as the text it was given. Rows that only their spelling tells apart must not be written.
  Run("CREATE TABLE t (seen TIMESTAMP, plate TEXT, note TEXT)");
  // The flag says whether the row can be told from others with the same plate. The f rows read
  // alike because day zero of an Automation date is 1899-12-30; the i rows differ by a day.
  const std::vector<std::pair<const char*, bool>> rows = {
      {"'2024-03-05 07:08:09.5', 'a'", true},    {"'2024-03-05', 'b'", true},
      {"'2024-03-05 07:08:09+02', 'c'", true},   {"'2024-03-05 06:08:09+01:00', 'd'", true},
      {"'2024-03-05T07:08', 'e'", true},         {"'07:08:09', 'f'", false},
      {"'1899-12-30 07:08:09', 'f'", false},     {"'2024-03-05', 'g'", false},
      {"'2024-03-05 00:00:00', 'g'", false},     {"'2024-03-05 07:08:09.5', 'h'", false},
      {"'2024-03-05 07:08:09.500', 'h'", false}, {"'2024-03-05 07:08:09', 'i'", true},
      {"'2024-03-06 07:08:09', 'i'", true}};
  std::string written;
  for (const auto& [values, isAlone] : rows) {
    Run(Formatted("INSERT INTO t (seen, plate) VALUES (%s)", values));
    written += (written.empty() ? "" : " ") + std::string(isAlone ? "1" : "");
  }
  ASSERT_TRUE(rs.Open("SELECT seen, plate, note FROM t ORDER BY rowid"));
  for (const auto& [values, isAlone] : rows) {
    EXPECT_EQ(rs.PutCollect("note", "1") && rs.Update(), isAlone) << values << db.GetLastErrorText();
    EXPECT_TRUE(isAlone || !rs.Delete()) << values;
    rs.MoveNext();
  }
  EXPECT_EQ(Query("SELECT note FROM t ORDER BY rowid"), written);
}

TEST_F(SqliteTest, AValueThatTheDriverCutsOrSpellsAnewFindsNoOtherRow) {
  // The driver ends a text at a zero character, reads a blob in a text column as its literal, and a text or a number
  // in a blob column as bytes.
  Run("CREATE TABLE t (k TEXT PRIMARY KEY, note TEXT)");
  // Two pairs that read alike: the first key is cut at its zero character to a, and the blob 62
  // reads as the text X'62'. Even a primary key then does not single out a row.
  Run("INSERT INTO t VALUES (CAST(X'610062' AS TEXT), 'cut'), ('a', 'a'), (X'62', 'blob'), ('X''62''', 'literal')");
  Run("CREATE TABLE b (data BLOB, note TEXT)");
  Run("INSERT INTO b VALUES ('abc', 'text'), (X'616263', 'text'), (1.5, 'real'), (X'312E35', 'real'), "
      "(CAST(X'780079' AS TEXT), 'cut'), (X'78', 'cut')");
  for (const char* table : {"t", "b"}) {
    const CString sql = Formatted("SELECT * FROM %s ORDER BY rowid", table);
    const std::string before = Query(sql);
    ASSERT_TRUE(rs.Open(sql));
    for (BOOL isOn = rs.MoveFirst(); isOn && !rs.IsEOF(); isOn = rs.MoveNext()) {
      const CString note = Get<CString>(rs, "note");
      EXPECT_FALSE(rs.PutCollect("note", "x") && rs.Update()) << table << " " << note;
      EXPECT_FALSE(rs.Delete()) << table << " " << note;
    }
    EXPECT_EQ(Query(sql), before);
  }

  // Alone, each still finds its own row.
  Run("DELETE FROM t WHERE note IN ('a', 'literal')");
  Run("DELETE FROM b WHERE typeof(data) = 'blob'");
  for (const char* table : {"t", "b"}) {
    ASSERT_TRUE(rs.Open(Formatted("SELECT * FROM %s ORDER BY rowid", table)));
    for (BOOL isOn = rs.MoveFirst(); isOn && !rs.IsEOF(); isOn = rs.MoveNext()) {
      EXPECT_TRUE(rs.PutCollect("note", Get<CString>(rs, "note") + "!") && rs.Update()) << db.GetLastErrorText();
    }
  }
  // hex shows the stored keys unchanged, 610062 and not 61, so the cut text was not written back.
  EXPECT_EQ(Query("SELECT hex(k), note FROM t ORDER BY rowid"), "610062,cut! 62,blob!");
  EXPECT_EQ(Query("SELECT hex(data), note FROM b ORDER BY rowid"), "616263,text! 312E35,real! 780079,cut!");
}

TEST_F(PostgreSqlTest, WithoutAKeyATimeThatIsReadRoundedOrWithoutItsZoneFindsNoOtherRow) {
  // Far from the present a time is held to 100 microseconds; a zoned one is read as the wall clock shows it, which
  // names two moments when the clocks go back.
  Run("SET TIME ZONE 'Europe/Berlin'");
  Run("CREATE TABLE t (seen TIMESTAMP, at TIMESTAMPTZ, plate TEXT)");
  // In Berlin both 00:30 and 01:30 UTC on that day read as 02:30, so the b rows look alike, as do
  // the a rows once 49 microseconds are rounded away.
  Run("INSERT INTO t VALUES ('2100-01-01 00:00:00.000049', NULL, 'a'), ('2100-01-01 00:00:00', NULL, 'a'), "
      "(NULL, '2024-10-27 00:30:00+00', 'b'), (NULL, '2024-10-27 01:30:00+00', 'b'), "
      "('2100-01-01 00:00:00.000049', '2024-10-27 00:30:00+00', 'c'), (NULL, '2024-10-27 00:30:00+00', NULL)");
  constexpr const char* kRows = "SELECT seen, at, plate FROM t ORDER BY plate, seen, at";
  const std::string before = Query(kRows);
  ASSERT_TRUE(rs.Open("SELECT * FROM t ORDER BY plate, seen, at"));
  // Covers the a and b rows. After four steps the cursor is on c, whose plate tells it apart
  // although both its times are inexact.
  for (int record = 0; record < 4; ++record, rs.MoveNext()) {
    EXPECT_FALSE(rs.PutCollect("plate", "x") && rs.Update()) << record;
    EXPECT_FALSE(rs.Delete()) << record;
  }
  EXPECT_EQ(Query(kRows), before);
  ASSERT_EQ(AnsiToUtf8(Get<CString>(rs, "plate")).view(), "c");
  EXPECT_TRUE(rs.Delete() && rs.MoveNext()) << db.GetLastErrorText();
  EXPECT_TRUE(rs.IsFieldNull("plate") && rs.Delete()) << db.GetLastErrorText();
  EXPECT_EQ(Query("SELECT plate FROM t ORDER BY plate"), "a a b b");

  // Nor does a key of such times, whose row is then found by the other values.
  Run("CREATE TABLE k (seen TIMESTAMP PRIMARY KEY, plate TEXT)");
  Run("INSERT INTO k VALUES ('2100-01-01 00:00:00.000049', 'a'), ('2100-01-01 00:00:00', 'b')");
  ASSERT_TRUE(rs.Open("SELECT * FROM k ORDER BY plate"));
  EXPECT_TRUE(rs.PutCollect("plate", "c") && rs.Update()) << db.GetLastErrorText();
  EXPECT_EQ(Query("SELECT seen, plate FROM k ORDER BY seen"), "2100-01-01 00:00:00,b 2100-01-01 00:00:00,c");
  // Both keys print alike, so this condition, evaluated by the server, shows that the row with the
  // 49 microseconds was the one written.
  EXPECT_EQ(Query("SELECT plate FROM k WHERE seen > '2100-01-01'"), "c");
}

TEST_P(DatabaseTest, AWrittenRecordHoldsWhatTheTableHolds) {
  // SQLite keeps these as reals, PostgreSQL to two decimals and four characters. A trigger has the last word.
  // SQLite also turns a text in a MEMO column that looks like a number into one.
  const char* memo = isPostgreSql ? "TEXT" : "MEMO";
  Run(
      Formatted("CREATE TABLE t (id SERIAL PRIMARY KEY, amount NUMERIC(30, 2), speed REAL, plate CHAR(4), seats "
                "INTEGER, code %s)",
                memo));
  Run(Formatted("CREATE TABLE k (amount NUMERIC(30, 2), speed REAL, plate CHAR(4), seats INTEGER, code %s)", memo));
  if (isPostgreSql) {
    // Doubles seats on every write, so an insert of 1 is stored as 2. The SQLite trigger fires
    // only when an update names seats, and by default its own update does not fire it again.
    Run("CREATE FUNCTION twice() RETURNS trigger AS $$ BEGIN NEW.seats = NEW.seats * 2; RETURN NEW; END $$ "
        "LANGUAGE plpgsql");
    Run("CREATE TRIGGER twice BEFORE INSERT OR UPDATE ON t FOR EACH ROW EXECUTE FUNCTION twice()");
  } else {
    Run("CREATE TRIGGER twice AFTER UPDATE OF seats ON t BEGIN UPDATE t SET seats = NEW.seats * 2 WHERE id = NEW.id; "
        "END");
  }
  for (const char* table : {"t", "k"}) {
    const CString sql = Formatted("SELECT * FROM %s ORDER BY amount DESC", table);
    ASSERT_TRUE(rs.Open(sql));
    // PostgreSQL rounds this amount to .57 and pads the plate to four characters, while SQLite
    // stores the code as 7. Dump must agree with the stored forms, not with what was put in.
    EXPECT_TRUE(rs.AddNew() && rs.PutCollect("amount", "123456789012345678901234.567") &&
                rs.PutCollect("speed", 0.1 + 0.2) && rs.PutCollect("plate", "a") && rs.PutCollect("seats", 1) &&
                rs.PutCollect("code", "007") && rs.Update())
        << db.GetLastErrorText();
    EXPECT_TRUE(rs.AddNew() && rs.PutCollect("amount", "5") && rs.Update()) << db.GetLastErrorText();
    EXPECT_EQ(Dump(rs), Query(sql)) << table;
    EXPECT_TRUE(rs.MoveLast() && rs.PutCollect("amount", "1.005") && rs.PutCollect("seats", 3) && rs.Update())
        << db.GetLastErrorText();
    EXPECT_EQ(Dump(rs), Query(sql)) << table;
    // What was read back finds the row again.
    EXPECT_TRUE(rs.MoveFirst() && rs.PutCollect("plate", "b") && rs.Update()) << db.GetLastErrorText();
    EXPECT_TRUE(rs.MoveLast() && rs.Delete()) << db.GetLastErrorText();
    EXPECT_EQ(Dump(rs), Query(sql)) << table;
  }
}

TEST_F(SqliteTest, ATriggerMadeSinceTheLastOpenIsReadBackByTheNext) {
  Run("CREATE TABLE t (id INTEGER PRIMARY KEY, plate TEXT, seats INTEGER)");
  Run("INSERT INTO t VALUES (1, 'a', 1)");
  ASSERT_TRUE(rs.Open("SELECT * FROM t"));
  // This Update runs while the table has no trigger. Nothing learned from that may outlive the
  // next Open, after which a change of plate also raises seats from 1 to 2.
  EXPECT_TRUE(rs.PutCollect("plate", "b") && rs.Update());
  Run("CREATE TRIGGER more AFTER UPDATE OF plate ON t BEGIN UPDATE t SET seats = seats + 1; END");
  ASSERT_TRUE(rs.Open("SELECT * FROM t"));
  EXPECT_TRUE(rs.PutCollect("plate", "c") && rs.Update()) << db.GetLastErrorText();
  EXPECT_EQ(Dump(rs), "1,c,2");
}

TEST_P(DatabaseTest, WritesGoToTheColumnBehindAnAlias) {
  Run(R"(CREATE TABLE "a ""b`; 表" (id INTEGER, day DATE, "order" INTEGER, other INTEGER, PRIMARY KEY (id, day)))");
  Run(R"(INSERT INTO "a ""b`; 表" VALUES (1, '2024-03-05', 2, 0), (2, '2024-03-05', 1, 0))");
  // The aliases cross: id shows the column order, and order shows the key column id. WHERE still
  // means the real column.
  ASSERT_TRUE(rs.Open(R"(/* swapped */ SELECT t."order" AS id, ID "order", (SELECT 1) + 1 AS other, day
                         FROM "a ""b`; 表" t WHERE id = 1;)"_ansi));
  // The field other is computed, and the table's column of the same name must not be written in
  // its place.
  EXPECT_FALSE(rs.PutCollect("other", 5));
  EXPECT_TRUE(rs.PutCollect("id", 7) && rs.Update()) << db.GetLastErrorText();
  EXPECT_EQ(Query(R"(SELECT id, "order", other FROM "a ""b`; 表" ORDER BY id)"), "1,7,0 2,1,0");

  AddCars();
  // Joins, DISTINCT, UNION, GROUP BY and a nested SELECT give records that are not taken as rows
  // of one table, so each kind of write is refused.
  for (const char* sql :
       {"SELECT a.id, b.seats FROM car a JOIN car b ON b.id = a.id + 1", "SELECT a.id FROM car a, car b",
        "SELECT DISTINCT seats FROM car", "SELECT id FROM car WHERE id = 1 UNION SELECT seats FROM car",
        "SELECT seats FROM car WHERE id > 0 GROUP BY seats", "SELECT * FROM (SELECT seats AS id FROM car) c"}) {
    ASSERT_TRUE(rs.Open(sql));
    EXPECT_FALSE(rs.Supports(adUpdate) || rs.PutCollect(0, 9) || rs.Delete()) << sql;
  }
  ASSERT_TRUE(rs.Open("CAR", adCmdUnknown));
  EXPECT_EQ(rs.Supports(adUpdate), -1);
  EXPECT_NE(rs.GetFieldAttributes("id") & adFldKeyColumn, 0);
}

TEST_P(DatabaseTest, ATableThatIsMadeAgainIsWrittenWithItsNewTypes) {
  // The same table name comes back with another type. Written with the INTEGER of the first round,
  // 007 would end as 7 in the TEXT column.
  for (const auto& [type, stored] : {std::pair("INTEGER", "7"), std::pair("TEXT", "007")}) {
    Run(Formatted("CREATE TABLE t (id SERIAL PRIMARY KEY, code %s)", type));
    EXPECT_TRUE(rs.Open("SELECT * FROM t") && rs.AddNew() && rs.PutCollect("code", "007") && rs.Update());
    EXPECT_TRUE(rs.Resync()) << db.GetLastErrorText();
    EXPECT_EQ(Query("SELECT code FROM t"), stored);
    Run("DROP TABLE t");
  }
}

TEST_P(DatabaseTest, ABatchWaitsUntilItIsWrittenOrCancelled) {
  AddCars();
  const std::string before = Query(kCars);
  ASSERT_TRUE(rs.Open(kCars, adCmdText, adOpenStatic, adLockBatchOptimistic));
  const auto edit = [&] {
    EXPECT_TRUE(rs.MoveFirst() && rs.PutCollect("seats", 41) && rs.Update());
    EXPECT_EQ(rs.GetStatus(), adRecModified);
    EXPECT_TRUE(rs.MoveNext() && rs.Delete());
    EXPECT_EQ(rs.GetEditMode(), adEditDelete);
    // Van can be added again only if the batch writes the delete of id 2 before the insert,
    // because plate is UNIQUE. The next record is added and deleted within the batch, so it leaves
    // nothing to write.
    EXPECT_TRUE(rs.AddNew() && rs.PutCollect("plate", "Van") && rs.Update() && rs.PutCollect("seats", 9));
    EXPECT_TRUE(rs.AddNew() && rs.PutCollect("plate", "never") && rs.Update() && rs.Delete());
    EXPECT_EQ(Query(kCars), before);
  };
  edit();
  EXPECT_TRUE(rs.CancelBatch());
  EXPECT_EQ(Dump(rs), before);

  edit();
  // Position 2 is id 3 now that id 2 is deleted. Cab belongs to id 5, so the batch fails and the
  // change stays pending. Cancelling that one record lets the rest through.
  EXPECT_TRUE(rs.SetAbsolutePosition(2) && rs.PutCollect("plate", "Cab"));
  EXPECT_FALSE(rs.UpdateBatch());
  EXPECT_EQ(rs.GetStatus(), adRecModified);
  EXPECT_TRUE(rs.CancelBatch(adAffectCurrent) && rs.UpdateBatch());
  // PostgreSQL does not give back a number drawn from a sequence, so id 6 shows that no earlier
  // attempt got as far as an insert.
  EXPECT_EQ(Dump(rs), "1,bus,41 3,粤B 1,40 4,O'Neil, 5,Cab,4 6,Van,9");
  EXPECT_EQ(Query(kCars), Dump(rs));
}

TEST_P(DatabaseTest, ResyncReadsRowsAgain) {
  AddCars();
  ASSERT_TRUE(rs.Open(kCars, adCmdText, adOpenStatic, adLockBatchOptimistic));
  Run("UPDATE car SET seats = id");
  // Only the current record is read again: its seats become 1 and the pending plate survives,
  // while id 2 still shows 8 instead of 2.
  EXPECT_TRUE(rs.PutCollect("plate", "mine") && rs.Update() && rs.Resync(adAffectCurrent, adResyncUnderlyingValues));
  EXPECT_THAT(Dump(rs), testing::StartsWith("1,mine,1 2,Van,8 "));
  Run("DELETE FROM car WHERE id = 2");
  // The missing row makes the call fail, yet the other records are refreshed, the pending plate is
  // dropped and id 2 is gone from the view.
  EXPECT_FALSE(rs.Resync());
  EXPECT_EQ(Dump(rs), Query(kCars));
}

struct CarRecord : CADORecordBinding {
  std::vector<BoundField> GetBoundFields() override {
    return {{"id", &id, nullptr, false}, {"车牌"_ansi, plate, &plateStatus}, {2, &seats, &seatsStatus}};
  }

  long id = 0;
  // Room for five bytes and the terminator, so O'Neil arrives as O'Nei with adFldTruncated.
  char plate[6] = "";
  short seats = 0;
  ADOFieldStatusEnum plateStatus = adFldOK;
  ADOFieldStatusEnum seatsStatus = adFldOK;
};

TEST_P(DatabaseTest, ABoundRecordFollowsTheCursorAndCanBeAdded) {
  AddCars();
  auto car = std::make_unique<CarRecord>();
  EXPECT_FALSE(rs.Open("SELECT id FROM car") && rs.RecordBinding(*car));
  ASSERT_TRUE(rs.Open("SELECT id, plate AS 车牌, seats FROM car ORDER BY id"_ansi) && rs.RecordBinding(*car));
  EXPECT_STREQ(car->plate, "bus");
  EXPECT_EQ(car->seats, 40);
  EXPECT_TRUE(rs.Move(3));
  EXPECT_STREQ(car->plate, "O'Nei");
  EXPECT_EQ(car->plateStatus, adFldTruncated);
  EXPECT_EQ(car->seatsStatus, adFldNull);

  // The record still holds the values of id 4. Its key must not be written, or it would collide;
  // the database gives 6, which is stored back in car. A second add then fails because the plate
  // is taken.
  EXPECT_TRUE(rs.AddNew(*car));
  EXPECT_EQ(car->id, 6);
  EXPECT_FALSE(rs.AddNew(*car));
  EXPECT_TRUE(Traced("Warning: AddNew 方法发生异常"));
  EXPECT_EQ(rs.GetEditMode(), adEditNone);
  EXPECT_EQ(Query("SELECT plate, seats FROM car WHERE id > 5"), "O'Nei,");
  // Destroying the record has to end its binding; otherwise MoveFirst would write into freed
  // memory.
  car.reset();
  EXPECT_TRUE(rs.MoveFirst());
}

}  // namespace
}  // namespace dqv
