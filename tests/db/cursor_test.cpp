/*
 * Checks how a recordset moves, counts, filters, sorts, searches and clones, mostly on the five
 * cars that AddCars inserts with ids 1 to 5. The tests share the fixture's connection and its
 * recordset rs, so a step starts from where the one before left the cursor. Dump walks from the
 * first record and so loses the place; with 1 as its second argument it yields just the ids. Where
 * || joins calls in EXPECT_FALSE, all of them must fail.
 */
#include <algorithm>
#include <numeric>

#include "databasetest.h"

namespace dqv {
namespace {

constexpr const char* kCars = "SELECT * FROM car ORDER BY id";

TEST_P(DatabaseTest, MovesCountsAndPages) {
  AddCars();
  EXPECT_FALSE(CAdoRecordSet().Open(kCars) || rs.Open() || Traced("Warning"));
  ASSERT_TRUE(rs.Open(kCars));
  // Stepping back from the first record succeeds once, because before-the-first is a place of its
  // own. It counts as 0, so Move(3) from there reaches id 3.
  EXPECT_TRUE(rs.MovePrevious());
  EXPECT_EQ(rs.IsBOF(), -1);
  EXPECT_EQ(rs.GetAbsolutePosition(), adPosBOF);
  EXPECT_FALSE(rs.MovePrevious());
  EXPECT_TRUE(rs.Move(3));
  EXPECT_EQ(Id(), 3);
  const _variant_t third = rs.GetBookmark();
  EXPECT_TRUE(rs.Move(LONG_MAX));
  EXPECT_EQ(rs.IsEOF(), -1);
  EXPECT_FALSE(rs.MoveNext());
  EXPECT_TRUE(Traced("Warning: MoveNext 方法发生异常"));
  EXPECT_TRUE(rs.Move(-1, third));
  EXPECT_EQ(Id(), 2);
  EXPECT_TRUE(rs.Move(-1, int{adBookmarkLast}));
  EXPECT_EQ(Id(), 4);

  // Five records at two a page make three pages. Record 4 is on page 2; page 3 starts at record 5,
  // where the refused moves leave the cursor.
  rs.GetRecordset()->PutPageSize(2);
  EXPECT_EQ(rs.GetPageCount(), 3);
  EXPECT_EQ(rs.GetAbsolutePage(), 2);
  EXPECT_TRUE(rs.SetAbsolutePage(3));
  EXPECT_FALSE(rs.SetAbsolutePage(4) || rs.SetAbsolutePosition(0) || rs.SetAbsolutePosition(6));
  EXPECT_EQ(rs.GetAbsolutePosition(), 5);

  EXPECT_TRUE(rs.SetSort("id DESC") && rs.SetBookmark(third));
  EXPECT_EQ(Id(), 3);
  EXPECT_FALSE(rs.SetBookmark({}) || rs.SetBookmark(99.0) || rs.SetMaxRecordCount(2));
  rs.Close();
  EXPECT_EQ(rs.GetBookmark(), _variant_t(1));
  EXPECT_EQ(rs.GetRecordCount(), -1);
  ASSERT_TRUE(rs.SetMaxRecordCount(2) && rs.Open());
  EXPECT_EQ(Dump(rs, 1), "1 2");

  ASSERT_TRUE(rs.Open("SELECT * FROM car WHERE id < 0"));
  EXPECT_TRUE(rs.IsBOF() && rs.IsEOF() && !rs.Find("id = 1"));
  EXPECT_FALSE(rs.MoveFirst() || rs.MoveLast());
  EXPECT_EQ(rs.GetPageCount(), 0);
  EXPECT_TRUE(rs.Save(scratch.Path("none.xml")));
}

TEST_F(SqliteTest, AForwardOnlyCursorIsCountedByAWalkThatEndsOnAnError) {
  AddCars();
  ASSERT_TRUE(rs.SetCursorLocation(adUseServer) && rs.Open(kCars, adCmdText, adOpenForwardOnly) && rs.MoveNext());
  // The provider does not count a forward-only cursor, so the wrapper has to walk the records and
  // then return to id 2.
  EXPECT_EQ(rs.GetRecordset()->GetRecordCount(), -1);
  EXPECT_EQ(rs.GetRecordCount(), 5);
  EXPECT_EQ(Id(), 2);
  EXPECT_TRUE(rs.SetFilter("id < 0"));
  EXPECT_EQ(rs.GetRecordCount(), 0);
  // The plate of id 1 breaks the UNIQUE rule when the walk leaves the edited record, so the count
  // is -1 and not a partial number.
  EXPECT_TRUE(rs.SetFilter("") && rs.MoveNext() && rs.PutCollect("plate", "bus"));
  EXPECT_EQ(rs.GetRecordCount(), -1);

  rs.GetRecordset() = nullptr;
  EXPECT_EQ(rs.GetState(), -1);
  EXPECT_FALSE(rs.IsOpen());
}

TEST_P(DatabaseTest, FiltersAndSorts) {
  AddCars();
  ASSERT_TRUE(rs.Open("SELECT id, plate AS \"车 牌\", seats, seen FROM car ORDER BY id"_ansi));
  // AND binds tighter than OR: read from left to right, the tenth filter would give 3 alone, not 3
  // and 5. A null seats meets neither = 40 nor <> 40, and LIKE ignores case.
  const std::pair<const char*, const char*> filters[] = {
      {"seats = 40", "1 3"},
      {"seats<>40", "2 5"},
      {"seats > 7.5 AND seats <= '8'", "2"},
      {"seats = NULL", "4"},
      {"[车 牌] = 'o''neil'", "4"},
      {"[车 牌] like '粤*'", "3"},
      {"[车 牌] LIKE '%A%'", "2 5"},
      {"seen >= #3/5/2024# and seen < #2024-03-06#", "1"},
      {"seen = '2023-12-31 23:59:59'", "3"},
      {"id = 5 OR id > 1 AND seats = 40", "3 5"},
      {"(id = 5 OR id = 1) AND (seen <> null)", "1"},
      {"id < -1", ""},
      {" ", "1 2 3 4 5"},
  };
  for (const auto& [filter, ids] : filters) {
    EXPECT_TRUE(rs.SetFilter(Utf8ToAnsi(Utf8View(filter)).GetString())) << filter;
    EXPECT_EQ(Dump(rs, 1), ids) << filter;
  }

  EXPECT_TRUE(rs.SetSort("[车 牌]"_ansi));
  EXPECT_EQ(Dump(rs, 1), "1 5 4 2 3");
  EXPECT_TRUE(rs.SetSort("seats DESC, seen asc") && rs.SetFilter("id <> 2"));
  // Nesting this deep must end as a refused filter; a parser that recurses for each parenthesis
  // could run out of stack.
  const std::string deep(100'000, '(');
  for (const char* bad : {"id", "id = ", "id == 1", "id = 1 AND", "id = 1)", "(id = 1", "id = '1", "id = x", "nope = 1",
                          "seen = #2024-02-30#", "id < NULL", deep.c_str()}) {
    EXPECT_FALSE(rs.SetFilter(bad));
    EXPECT_TRUE(Traced("Warning: SetFilter 方法发生异常")) << bad;
  }
  for (const char* bad : {"nope", "id,", "id DOWN"}) EXPECT_FALSE(rs.SetSort(bad)) << bad;
  // The refused texts leave the last good sort and filter in force, and Requery keeps them as
  // well.
  EXPECT_EQ(Dump(rs, 1), "3 1 5 4");

  Run("UPDATE car SET seats = 99 WHERE id = 5");
  EXPECT_TRUE(rs.Requery());
  EXPECT_EQ(Dump(rs, 1), "5 3 1 4");
}

TEST_F(PostgreSqlTest, DecimalsAreFilteredAndSortedByAllTheirDigits) {
  // Past 19 digits a long double no longer tells these apart; past 1e308 a double cannot hold them.
  Run("CREATE TABLE t (id INTEGER, n NUMERIC, b BIGINT)");
  Run("INSERT INTO t VALUES (1, 12345678901234567890.2, 9223372036854775807), (2, 1e400, NULL), "
      "(3, -12345678901234567890.1, NULL), (4, 12345678901234567890.1, NULL), (5, -1e400, NULL), (6, NULL, NULL), "
      "(7, 0.5, NULL), (8, -12345678901234567890.2, NULL)");
  ASSERT_TRUE(rs.Open("SELECT * FROM t"));
  EXPECT_EQ(rs.GetFieldType("n"), adNumeric);
  EXPECT_TRUE(rs.SetSort("n"));
  // The recordset sorts nulls as the lowest value, PostgreSQL as the highest, so the query has to
  // name their place.
  EXPECT_EQ(Dump(rs, 1), Query("SELECT id FROM t ORDER BY n NULLS FIRST"));
  EXPECT_TRUE(rs.SetSort("n DESC"));
  EXPECT_EQ(Dump(rs, 1), Query("SELECT id FROM t ORDER BY n DESC NULLS LAST"));
  EXPECT_TRUE(rs.SetSort(""));
  // As doubles, 9223372036854775807 and 9223372036854775807.2 both become 2^63: the = filter would
  // then match the row and the < filter would miss it.
  const char* filters[] = {"n > 12345678901234567890.1",
                           "n <= -12345678901234567890.2",
                           "n = 12345678901234567890.2",
                           "n < 1e300",
                           "n >= 1E400",
                           "n > -1e401",
                           "b = 9223372036854775807.2",
                           "b < 9223372036854775807.2"};
  for (const char* filter : filters) {
    EXPECT_TRUE(rs.SetFilter(filter)) << filter;
    EXPECT_EQ(Dump(rs, 1), Query(("SELECT id FROM t WHERE " + std::string(filter) + " ORDER BY id").c_str())) << filter;
  }
}

TEST_F(SqliteTest, FindsInEitherDirection) {
  AddCars();
  ASSERT_TRUE(rs.Open(kCars));
  EXPECT_FALSE(rs.FindNext() || rs.Find(""));
  EXPECT_TRUE(rs.Find("seats = 40"));
  EXPECT_EQ(Id(), 1);
  // FindNext goes on from the last match, id 1, and not from the cursor, so it reaches id 3 in
  // spite of MoveLast.
  EXPECT_TRUE(rs.MoveLast() && rs.FindNext());
  EXPECT_EQ(Id(), 3);
  EXPECT_FALSE(rs.FindNext());
  EXPECT_TRUE(rs.IsEOF());

  // An empty text repeats the last search, here backward from the end: it meets id 3, and FindNext
  // keeps the direction and reaches id 1.
  EXPECT_TRUE(rs.Find("", adSearchBackward) && rs.FindNext());
  EXPECT_EQ(Id(), 1);
  EXPECT_FALSE(rs.FindNext());
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_EQ(trace.Text(), "");
  EXPECT_FALSE(rs.Find("seats ="));
  EXPECT_TRUE(Traced("Warning: Find 方法发生异常"));
}

TEST_F(SqliteTest, ACloneSharesRowsAndBookmarksButNotItsPlace) {
  AddCars();
  CAdoRecordSet clone;
  ASSERT_TRUE(rs.Open(kCars) && rs.Move(2) && rs.Clone(clone));
  EXPECT_EQ(Get<int>(clone, "id"), 1);
  EXPECT_TRUE(clone.SetSort("id DESC") && clone.SetBookmark(rs.GetBookmark()));

  EXPECT_TRUE(rs.Delete() && rs.AddNew() && rs.PutCollect("plate", "new") && rs.Update());
  int id = 0;
  // The row under the clone's cursor was deleted through rs. It has no values now, but its place
  // remains, so MoveNext goes from 3 to 2.
  EXPECT_FALSE(clone.GetCollect("id", id));
  EXPECT_TRUE(clone.MoveNext());
  EXPECT_EQ(Get<int>(clone, "id"), 2);
  rs.Close();
  EXPECT_EQ(Dump(clone, 1), "6 5 4 2 1");

  // The other's change rebuilds the view, which the edited row then leaves.
  ASSERT_TRUE(clone.Clone(rs) && rs.SetFilter("seats < 9") && rs.MoveLast() && rs.PutCollect("seats", 9) &&
              rs.Update());
  // The clone deletes id 6. rs still stands on id 5, though 9 seats no longer pass its filter, and
  // can delete it.
  EXPECT_TRUE(clone.MoveFirst() && clone.Delete() && rs.Delete());
  EXPECT_EQ(Dump(rs, 1), "2");
  EXPECT_EQ(Query("SELECT id FROM car ORDER BY id"), "1 2 4");
}

TEST_F(SqliteTest, PlacesAndBookmarksHoldUnderASortAfterRowsAreDropped) {
  // The values are a shuffle of the ids, so that the sorted view is no run of row numbers.
  constexpr int kRows = 37;
  Run("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER)");
  Run("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 37) "
      "INSERT INTO t SELECT n, n * 7 % 37 FROM c");
  // 37 is prime, so n * 7 % 37 gives each id a different v and the order has no ties. The highest,
  // 36, belongs to id 21, which comes first.
  std::vector<int> order(kRows);
  std::iota(order.begin(), order.end(), 1);
  std::ranges::sort(order, std::greater{}, [](int id) { return id * 7 % kRows; });

  ASSERT_TRUE(rs.Open("SELECT * FROM t", adCmdText, adOpenStatic, adLockBatchOptimistic) && rs.SetSort("v DESC"));
  std::vector<int> kept;
  std::vector<_variant_t> dropped;
  for (std::size_t index = 0; index < order.size(); ++index) {
    ASSERT_EQ(Id(), order[index]);
    // Every third row goes, starting with the second. A deleted row keeps its place until the
    // cursor leaves it, so with one row kept the position is still 2.
    if (index % 3 == 1) {
      dropped.push_back(rs.GetBookmark());
      ASSERT_TRUE(rs.Delete());
      EXPECT_EQ(rs.GetAbsolutePosition(), static_cast<long>(kept.size()) + 1);
    } else {
      kept.push_back(order[index]);
    }
    ASSERT_TRUE(rs.MoveNext());
  }
  // The new row joins the end of the view although its v is the highest; the clone's fresh sort
  // puts it first.
  ASSERT_TRUE(rs.AddNew() && rs.PutCollect("id", 99) && rs.PutCollect("v", 99) && rs.Update());
  kept.push_back(99);

  ASSERT_EQ(rs.GetRecordCount(), static_cast<long>(kept.size()));
  for (long position = 1; position <= rs.GetRecordCount(); ++position) {
    ASSERT_TRUE(rs.SetAbsolutePosition(static_cast<int>(position)));
    EXPECT_EQ(Id(), kept[position - 1]) << position;
    const _variant_t bookmark = rs.GetBookmark();
    EXPECT_TRUE(rs.MoveFirst() && rs.SetBookmark(bookmark));
    EXPECT_EQ(rs.GetAbsolutePosition(), position);
  }
  for (const _variant_t& bookmark : dropped) EXPECT_FALSE(rs.SetBookmark(bookmark));
  EXPECT_TRUE(rs.MoveFirst() && rs.Move(4) && rs.MovePrevious());
  EXPECT_EQ(Id(), kept[3]);
  // The row with v = 8 was dropped, so the first two matches are 9 (id 33) and 7 (id 1).
  EXPECT_TRUE(rs.Find("v < 10") && rs.FindNext());
  std::vector<int> small;
  std::ranges::copy_if(kept, std::back_inserter(small), [](int id) { return id != 99 && id * 7 % kRows < 10; });
  EXPECT_EQ(Id(), small[1]);

  // A clone builds its view afresh from the same rows.
  CAdoRecordSet clone;
  ASSERT_TRUE(rs.Clone(clone) && clone.SetSort("v DESC"));
  std::vector<int> sorted = kept;
  std::ranges::sort(sorted, std::greater{}, [](int id) { return id == 99 ? 99 : id * 7 % kRows; });
  std::string ids;
  for (const int id : sorted) ids += (ids.empty() ? "" : " ") + std::to_string(id);
  EXPECT_EQ(Dump(clone, 1), ids);
}

}  // namespace
}  // namespace dqv
