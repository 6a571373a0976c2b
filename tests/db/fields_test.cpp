/*
 * Puts values into record sets and takes them back by field, by chunk and through files, then
 * compares the result with literal text. Several tests share one table with a column per type,
 * which AddEveryValue fills, and Dump turns a whole record set into one string. PutCollect and
 * AppendChunk leave a change pending until Update, and Requery then fetches the rows again, so a
 * check after both looks at the database. A successful Traced uses up what it matched, which lets
 * a later check show that nothing new was traced.
 */
#include "databasetest.h"
#include "dqv/platform/image/bmpfile.h"
#include "dqv/platform/ui/bitmap.h"
#include "support/filefault.h"

namespace dqv {
namespace {

// Fourteen columns with id at position 0, so field 2 is small and field 11 is the column with a
// space in its name. Adding or moving a column shifts these positions and the text in kEveryValue.
constexpr const char* kEveryType =
    "CREATE TABLE t (id SERIAL PRIMARY KEY, flag BOOLEAN, small SMALLINT, big BIGINT, single FLOAT4, "
    "ratio DOUBLE PRECISION, fare MONEY, exact NUMERIC(12, 3), seen TIMESTAMP, day DATE, at TIME, "
    "\"车 牌\" VARCHAR(20), note TEXT, data BYTEA)";
// The dump of columns 1 to 13, without id. The date -1.25 lies one whole day before 1899-12-30,
// but its fraction still counts forward from midnight, which gives 1899-12-29 06:00:00.
constexpr const char* kEveryValue =
    "TRUE,-7,9007199254740993,0.1000,-0.25000000,-1234.56,12.12500000,1899-12-29 06:00:00,2024-03-05 00:00:00,"
    "1899-12-30 07:08:09,粤B<&\"'\r\n\t1,007,[BLOB]";

// A failed ASSERT leaves this helper but not its caller, so the test goes on with whatever was
// stored.
void AddEveryValue(CAdoRecordSet& records) {
  // The values are ones that a detour through another type would change. 2^53 + 1 has no exact
  // double and would come back as 9007199254740992, 007 would lose its zeros as a number, and the
  // data starts with a zero byte, so its length is passed along.
  ASSERT_TRUE(records.AddNew() && records.PutCollect("flag", true) && records.PutCollect("small", short{-7}) &&
              records.PutCollect("big", (1L << 53) + 1) && records.PutCollect("single", 0.1F) &&
              records.PutCollect("ratio", -0.25) && records.PutCollect("fare", COleCurrency(-1234, -5600)) &&
              records.PutCollect("exact", _variant_t("12.125")) && records.PutCollect("seen", COleDateTime(-1.25)) &&
              records.PutCollect("day", COleDateTime(2024, 3, 5, 0, 0, 0)) &&
              records.PutCollect("at", COleDateTime(1899, 12, 30, 7, 8, 9)) &&
              records.PutCollect("车 牌"_ansi, "粤B<&\"'\r\n\t1"_ansi) && records.PutCollect("note", "007") &&
              records.AppendChunk("data", "\0\xFF", 2));
  ASSERT_TRUE(records.Update()) << records.GetLastError();
}

// GetChunk is given no buffer size, so the string must get its length from the field first. The
// question marks make bytes that were left unwritten show up in a comparison.
std::string Chunk(const CAdoRecordSet& records, const char* field) {
  std::string bytes(records.GetFieldActualSize(field), '?');
  EXPECT_TRUE(records.GetChunk(field, bytes.data()));
  return bytes;
}

TEST_P(DatabaseTest, EveryTypeComesBackAsItWasWritten) {
  Run(kEveryType);
  ASSERT_TRUE(rs.Open("SELECT * FROM t ORDER BY id"));
  AddEveryValue(rs);
  ASSERT_TRUE(rs.AddNew());
  // Starts at 1 to leave id to the SERIAL column, which gives this row the number 2.
  for (long field = 1; field < rs.GetFieldsCount(); ++field) EXPECT_TRUE(rs.PutCollect(field, _variant_t::Null()));
  ASSERT_TRUE(rs.Update() && rs.Requery()) << db.GetLastErrorText();
  EXPECT_EQ(Dump(rs), "1,"s + kEveryValue + " 2,,,,,,,,,,,,,");

  rs.MoveFirst();
  // -1234 units and -5600 ten-thousandths make -1234 * 10000 - 5600 = -12345600.
  EXPECT_EQ(Get<COleCurrency>(rs, "fare").GetScaled(), -12'345'600);
  EXPECT_EQ(Get<float>(rs, "single"), 0.1F);
  // The column is declared as big, so this also shows that names are found regardless of case.
  EXPECT_EQ(Get<unsigned long>(rs, "BIG"), (1UL << 53) + 1);
  EXPECT_EQ(Get<short>(rs, 2), -7);
  EXPECT_EQ(rs.GetFieldName(11), "车 牌"_ansi);
  EXPECT_EQ(rs.GetFieldDefineSize(11), 20);
  EXPECT_EQ(rs.GetFieldActualSize("small"), 2);
  rs.MoveNext();
  EXPECT_TRUE(rs.IsFieldNull("data"));
  EXPECT_EQ(Get<COleDateTime>(rs, "seen").GetStatus(), COleDateTime::null);
  EXPECT_EQ(trace.Text(), "");
}

// This connection has already run the same SELECT * when another one rebuilds the table. Names,
// values and updates must follow the new columns and not a remembered list.
TEST_F(SqliteTest, ColumnsAreNamedAsTheyStandWhenAnotherConnectionHasChangedThem) {
  Run("CREATE TABLE car (id INTEGER PRIMARY KEY, plate TEXT, driver TEXT, seats INTEGER)");
  Run("INSERT INTO car VALUES (1, 'B 1', 'Wang', 40)");
  EXPECT_EQ(Query("SELECT * FROM car"), "1,B 1,Wang,40");
  CAdoConnection other;
  ASSERT_TRUE(other.ConnectAccess(scratch.Path("车队.db")));
  // The copy below leaves out driver, so Wang is lost in the first change and the field stays
  // empty in the tables that have it.
  const std::pair<const char*, const char*> changes[] = {
      {"CREATE TABLE car (id INTEGER PRIMARY KEY, driver TEXT, plate TEXT, seats INTEGER)", "1,,B 1,40"},
      {"CREATE TABLE car (seats INTEGER, plate TEXT, id INTEGER PRIMARY KEY)", "40,B 1,1"},
      {"CREATE TABLE car (id INTEGER PRIMARY KEY, plate TEXT, extra TEXT, driver TEXT, seats INTEGER)", "1,B 1,,,40"},
  };
  for (const auto& [create, stored] : changes) {
    // The rows wait in old while car is built anew. The copy names its columns because by position
    // the first change would put the plate into driver.
    ASSERT_TRUE(other.Execute("CREATE TABLE old AS SELECT * FROM car") && other.Execute("DROP TABLE car") &&
                other.Execute(create) &&
                other.Execute("INSERT INTO car (id, plate, seats) SELECT id, plate, seats FROM old") &&
                other.Execute("DROP TABLE old"))
        << other.GetLastErrorText();
    ASSERT_TRUE(rs.Open("SELECT * FROM car"));
    EXPECT_EQ(Dump(rs), stored) << create;
    ASSERT_TRUE(rs.MoveFirst());
    EXPECT_EQ(Get<CString>(rs, "plate"), "B 1") << create;
    EXPECT_EQ(Get<int>(rs, "seats"), 40) << create;
    // The edit goes out and back, so the next round copies B 1 again.
    EXPECT_TRUE(rs.PutCollect("plate", "B 2") && rs.Update()) << db.GetLastErrorText();
    EXPECT_TRUE(rs.PutCollect("plate", "B 1") && rs.Update()) << db.GetLastErrorText();
    rs.Close();
  }
  ASSERT_TRUE(other.Execute("ALTER TABLE car DROP COLUMN extra"));
  // The lists of the catalogue too.
  rs = db.OpenSchema(adSchemaColumns);
  ASSERT_TRUE(rs.SetFilter("TABLE_NAME = 'car'"));
  // The 4 limits the dump to the first four fields, which end with the table and column names.
  EXPECT_EQ(Dump(rs, 4), ",,car,id ,,car,plate ,,car,driver ,,car,seats");
  ASSERT_TRUE(rs.Open("SELECT * FROM car"));
  EXPECT_EQ(rs.GetFieldsCount(), 4);
  EXPECT_EQ(Dump(rs), "1,B 1,,40");
  EXPECT_EQ(rs.GetFieldName(3), "seats");
}

TEST_F(SqliteTest, MismatchedTypesAreTraced) {
  Run(kEveryType);
  ASSERT_TRUE(rs.Open("SELECT * FROM t"));
  AddEveryValue(rs);
  // 5000000000 is beyond the 32 bits of a SERIAL column. It is stored all the same, and the
  // mismatch is traced.
  EXPECT_TRUE(rs.PutCollect("id", 5'000'000'000L));
  EXPECT_TRUE(Traced("Warning: 你要存贮的字段与变量的数据类型不符; 文件: "));
  // Counted in ten-thousandths, LONG_MAX units exceed 64 bits, so this write is refused.
  EXPECT_FALSE(rs.PutCollect("fare", COleCurrency(LONG_MAX, 0)));
  // PutCollect stores an empty string as null.
  EXPECT_TRUE(rs.PutCollect("note", "") && rs.Update() && rs.Requery() && rs.IsFieldNull("note"));
  EXPECT_EQ(Get<long>(rs, "id"), 5'000'000'000);

  int narrow = 7;
  unsigned long strict = 7;
  // 5000000000 does not fit an int, and the -7 in small does not fit an unsigned long. Such a
  // mismatch is traced and leaves the variable alone, while an unknown name gives no warning and
  // sets the number to 0.
  EXPECT_FALSE(rs.GetCollect("id", narrow));
  EXPECT_TRUE(Traced("Warning: 无法读取相应的字段, 数据类型不匹配; 文件: "));
  EXPECT_FALSE(rs.GetCollect("small", strict));
  EXPECT_TRUE(Traced("Warning: 无法读取相应的字段"));
  EXPECT_EQ(strict, 7U);
  EXPECT_FALSE(rs.GetCollect("nope", strict) || Traced("Warning"));
  EXPECT_EQ(strict, 0U);
  // This fits 32 unsigned bits but not an int, and id fits neither. The failed read must leave the
  // variable as it is, because the next line stores it.
  DWORD count = 4'000'000'000;
  EXPECT_FALSE(rs.GetCollect("id", count));
  EXPECT_TRUE(rs.PutCollect("big", count) && rs.Update());
  EXPECT_EQ(Get<DWORD>(rs, "big"), 4'000'000'000);

  // SQLite accepts values of another type in a typed column, so reading has to go by the stored
  // value and not by the declaration.
  Run("UPDATE t SET small = 'many', big = 2.5, seen = 'soon'");
  EXPECT_EQ(Query("SELECT small, big, seen FROM t"), "many,2.50000000,soon");
  EXPECT_EQ(Query("SELECT COUNT(*) * 1.5, '1.5', x'00', MAX(id) FROM t"), "1.50000000,1.5,[BLOB],5000000000");
  // The row for 0 can be computed, but the row for 1 asks for abs(-2^63), which has no 64-bit
  // result. Open must therefore report an error that first arises in the second row.
  EXPECT_FALSE(rs.Open("SELECT abs(-9223372036854775807 - column1) FROM (VALUES (0), (1))"));
  EXPECT_TRUE(Traced("integer overflow"));
}

TEST_F(SqliteTest, ReadingTextFailsQuietlyPastTheEndAndLoudlyWhenClosed) {
  // With neither variable set there is no display to open a window on, so the prompt about the
  // lost connection is looked for in the trace.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  CString text = "kept";
  ASSERT_TRUE(rs.Open("SELECT 1 AS n"));
  EXPECT_FALSE(rs.GetCollect("nope", text));
  EXPECT_TRUE(Traced("Warning: 字段访问失败. 错误信息: "));
  // Position 1 lies past the single field, and after MoveNext there is no row. Neither read may
  // leave a trace, and a blank is enough to match a message.
  EXPECT_FALSE(rs.GetCollect(1, text) || (rs.MoveNext() && rs.GetCollect("n", text)) || Traced(" "));
  db.Close();
  EXPECT_FALSE(rs.GetCollect("n", text));
  EXPECT_TRUE(Traced("提示: 数据库可能已经断开,\r\n请重新连接、然后重试."));
  EXPECT_EQ(text, "kept");
}

TEST_P(DatabaseTest, LongDataIsNeverCut) {
  Run(kEveryType);
  std::string bytes(1'000'003, '\0');
  // Squares modulo 257 put zero bytes inside the data, for example at 0 and at 16, where 256 is
  // cut to 0. Code that stops at a zero would lose the rest.
  for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * at % 257);
  CString text;
  for (int count = 0; count < 100'000; ++count) text += "车a"_ansi;

  ASSERT_TRUE(rs.Open("SELECT * FROM t") && rs.AddNew() && rs.AppendChunk("data", "old", 3) && rs.Update());
  // The first chunk after an Update replaces the stored value and the next one adds to it, so old
  // disappears and the three bytes plus the file make up the whole.
  EXPECT_TRUE(rs.AppendChunk("data", bytes.data(), 3) &&
              rs.AppendChunk("data", scratch.Write("rest", bytes.substr(3))));
  // One byte ends inside the first character, so the pieces have to be joined as bytes before they
  // are read as text.
  EXPECT_TRUE(rs.AppendChunk("note", text.GetString(), 1));
  EXPECT_TRUE(rs.AppendChunk(rs.GetField("note"), text.GetString() + 1, text.GetLength() - 1));
  // A column of a short type and an unreadable file are refused without harming the chunks already
  // pending.
  EXPECT_FALSE(rs.AppendChunk("small", "x", 1) || rs.AppendChunk("data", scratch.Path("missing")));
  ASSERT_TRUE(rs.Update() && rs.Requery());
  // Reads twice because the first read must not use the data up.
  EXPECT_TRUE(Chunk(rs, "data") == bytes && Chunk(rs, "data") == bytes);
  EXPECT_TRUE(Get<CString>(rs, "note") == text);

  CString pieces;
  // GetChunk on the field itself moves on by up to 1001 with each call, and an empty or null piece
  // marks the end.
  for (_variant_t piece; !(piece = rs.GetField("note")->GetChunk(1001)).IsEmptyOrNull();) pieces += piece.Text();
  EXPECT_TRUE(pieces == text);
  // A chunk of no bytes makes the field empty, not null.
  EXPECT_TRUE(rs.AppendChunk("data", "", 0) && rs.Update() && rs.Requery());
  EXPECT_FALSE(rs.IsFieldNull("data"));
  EXPECT_EQ(Chunk(rs, "data"), "");

  char first = 0;
  // A literal 0 could also convert to a null name pointer, so 0 and 0L are both tried as
  // positions. The read comes before Update and must see the pending byte.
  EXPECT_TRUE(rs.Open("SELECT data FROM t") && rs.AppendChunk(0, "x", 1) && rs.GetChunk(0L, &first));
  EXPECT_EQ(first, 'x');
}

TEST_F(SqliteTest, ReadsABitmapAndRefusesADamagedOne) {
  Run(kEveryType);
  const Pixmap picture({3, 2});
  picture.Row(1)[2] = ToPixel(RGB(1, 2, 3));
  const std::string file = EncodeBmp(picture, 24);
  // The Requery makes the following GetChunk decode what the database holds, not the pending
  // bytes.
  const auto store = [&](const std::string& bytes) {
    return rs.AppendChunk("data", bytes.data(), static_cast<UINT>(bytes.size())) && rs.Update() && rs.Requery();
  };
  CBitmap bitmap;
  ASSERT_TRUE(rs.Open("SELECT data, id FROM t") && rs.AddNew() && store(file) && rs.GetChunk(0, bitmap));
  EXPECT_FALSE(rs.GetChunk("id", bitmap));
  // The first file lacks the end of its pixels, the second stops inside the header and the third
  // has a wrong signature.
  for (const std::string& bad : {file.substr(0, file.size() - 8), file.substr(0, 5), 'X' + file.substr(1)}) {
    ASSERT_TRUE(store(bad));
    EXPECT_FALSE(rs.GetChunk("data", bitmap));
    EXPECT_TRUE(Traced("Warning: GetChunk 方法发生异常"));
  }
  // The failed reads must have left the bitmap from the good file in place.
  EXPECT_EQ(ToColour(bitmap.GetPixels().Row(1)[2]), RGB(1, 2, 3));
}

TEST_P(DatabaseTest, SavesAndLoadsEveryTypeAndWhatIsPending) {
  Run(kEveryType);
  // In batch mode the Update inside AddEveryValue keeps its row pending until UpdateBatch.
  ASSERT_TRUE(rs.Open("SELECT * FROM t ORDER BY id", adCmdText, adOpenStatic, adLockBatchOptimistic));
  for (int count = 0; count < 4; ++count) AddEveryValue(rs);
  ASSERT_TRUE(rs.UpdateBatch() && rs.SetFilter("id <> 4"));
  const std::string stored = Dump(rs);
  // Leaves one change of each kind pending under the filter: row 1 edited, row 2 deleted and row 9
  // added.
  EXPECT_TRUE(rs.MoveFirst() && rs.PutCollect("note", "") && rs.MoveNext() && rs.Delete());
  EXPECT_TRUE(rs.AddNew() && rs.PutCollect("id", 9));
  ASSERT_TRUE(rs.Save(scratch.Path("t.xml")));

  CAdoRecordSet loaded;
  ASSERT_TRUE(loaded.Load(scratch.Path("t.xml")));
  EXPECT_EQ(Chunk(loaded, "data"), "\0\xFF"s);
  EXPECT_EQ(Dump(loaded), Dump(rs));
  for (long field = 0; field < rs.GetFieldsCount(); ++field) {
    EXPECT_EQ(loaded.GetFieldName(field), rs.GetFieldName(field));
    EXPECT_EQ(loaded.GetFieldType(field), rs.GetFieldType(field));
    EXPECT_EQ(loaded.GetFieldAttributes(field), rs.GetFieldAttributes(field));
  }
  // Cancelling in the loaded set must bring back rows 1 to 3, so the file has to carry the
  // original values beside the changes. The sort makes the comparison independent of where the
  // restored row lands.
  EXPECT_TRUE(loaded.CancelBatch() && loaded.SetSort("id"));
  EXPECT_EQ(Dump(loaded), stored);
}

TEST_F(SqliteTest, AFailedSaveKeepsTheEarlierFile) {
  AddCars();
  const CString file = scratch.Write("cars.xml", "earlier");
  ASSERT_TRUE(rs.Open("SELECT * FROM car"));
  EXPECT_FALSE(rs.Save(file, adPersistADTG));
  {
    // The fault lasts as long as this object, so the braces end it before the later saves.
    const auto fault = test::FileFault::FullDisk();
    EXPECT_FALSE(rs.Save(file));
  }
  EXPECT_TRUE(Traced("Warning: Save 发生异常"));
  EXPECT_EQ(scratch.Read("cars.xml"), "earlier");
  // Saves over an existing file twice. Loading the second one shows that the deleted first car is
  // gone.
  EXPECT_TRUE(rs.Save(file) && rs.Delete() && rs.Save(file) && rs.Load(file));
  EXPECT_EQ(Dump(rs, 1), "2 3 4 5");
}

TEST_F(SqliteTest, LoadsAFileOfAnotherWriterAndRefusesADamagedOne) {
  // Describes its types in two ways, as an attribute and as a nested element, and gives c0 a
  // separate field name. The second row omits two attributes, which must load as null.
  const CString xml = R"(<xml xmlns:s='s' xmlns:dt='dt' xmlns:rs='rs' xmlns:z='z'>
    <s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
      <s:AttributeType name='c0' rs:name='Car no' rs:number='1'><s:datatype dt:type='i4'/></s:AttributeType>
      <s:AttributeType name='seen' dt:type='dateTime'/>
      <s:AttributeType name='data'><s:datatype dt:type='bin.hex' rs:long='true'/></s:AttributeType>
    </s:ElementType></s:Schema>
    <rs:data><z:row c0='7' seen='2024-03-05T07:08:09Z' data='00FF'/><z:row c0='8'/></rs:data></xml>)";
  ASSERT_TRUE(rs.Load(scratch.Write("in.xml", xml)));
  EXPECT_EQ(Get<int>(rs, "Car no"), 7);
  EXPECT_EQ(Dump(rs), "7,2024-03-05 07:08:09,[BLOB] 8,,");

  // In turn: unclosed elements, an odd number of hex digits, a column that was not declared, no
  // schema, and two columns of one name. Replace changes both the opening and closing Schema tags,
  // so that case stays well-formed.
  for (const auto& [from, to] : {std::pair("</rs:data></xml>", ""),
                                 {"00FF", "00F"},
                                 {"c0='8'", "c9='8'"},
                                 {"s:Schema", "s:Other"},
                                 {"name='seen'", "name='data'"}}) {
    CString damaged = xml;
    damaged.Replace(from, to);
    // A failed Load must also leave the record set closed, although the good file had opened it.
    EXPECT_FALSE(rs.Load(scratch.Write("in.xml", damaged)) || rs.IsOpen()) << from;
    EXPECT_TRUE(Traced("Warning: Load 发生异常"));
  }
}

}  // namespace
}  // namespace dqv
