#include "dqv/core/stringsplit.h"

#include "testing.h"

namespace dqv {
namespace {

CStringSplit Table(const CString& text) {
  CStringSplit table;
  table.Init(text);
  return table;
}

TEST(StringSplit, TheHeaderNamesColumnsAndOnlyOneEmptyEndIsDropped) {
  for (const auto& [text, rows] : {std::pair{"", 0}, {"id,name", 0}, {"id;1;2", 2}, {"id;1;2;", 2}, {"id;1;;", 2}}) {
    EXPECT_EQ(Table(text).GetRowCount(), rows) << text;
  }
  const CStringSplit table = Table("a,b,a;1,2,3,4;");
  EXPECT_EQ(table.GetColoumCount(), 4);
  EXPECT_EQ(table.GetColoum("a"), 0);
  EXPECT_EQ(table.GetColoum("c"), -1);
  EXPECT_EQ(table.GetColoumName(1) + table.GetColoumName(2), "b");
}

TEST(StringSplit, EmptyAndMissingCells) {
  const CStringSplit table = Table("n,e,x;3.5,,x;");
  EXPECT_EQ(table.GetData(0, "n", 9), 3);
  EXPECT_EQ(table.GetData(0, 0, 9.0), 3.5);
  EXPECT_EQ(table.GetData(0, "x", 9), 0);
  EXPECT_EQ(table.GetData(0, "e", 9), 9);
  EXPECT_EQ(table.GetData(0, 1, "d"), "d");
  EXPECT_EQ(table.GetData(0, "e", "d"), "");
  EXPECT_EQ(table.GetData(0, "unknown", "d"), "d");
  for (const auto& [row, column] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 3}}) {
    CString text = "unchanged";
    EXPECT_EQ(table.GetRecordData(row, column, text), 0);
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(StringSplit, FindsEachOfManyRowsAmongEmptyOnes) {
  CString text = "n,m;";
  for (int row = 0; row < 100; ++row) text += row % 3 == 0 ? CString(";") : Formatted("%d,x;", row);
  const CStringSplit original = Table(text);
  const CStringSplit table = original;
  ASSERT_EQ(table.GetRowCount(), 100);
  for (int row = 0; row < 100; ++row) {
    const bool isEmpty = row % 3 == 0;
    EXPECT_EQ(table.GetRecordDataCString(row, "n"), isEmpty ? "" : std::to_string(row)) << row;
    EXPECT_EQ(table.GetData(row, "m", "none"), isEmpty ? "none" : "x") << row;
  }
}

TEST(StringSplit, ReadsTimes) {
  const std::pair<const char*, COleDateTime> cases[] = {{"20240131235959", {2024, 1, 31, 23, 59, 59}},
                                                        {"2024-1-31", {2024, 1, 31, 0, 0, 0}},
                                                        {"2024-01-31 07:05", {2024, 1, 31, 7, 5, 0}},
                                                        {"2024-1-1 10:00", {2024, 1, 1, 10, 0, 0}}};
  for (const auto& [cell, time] : cases) EXPECT_EQ(Table(CString("t;") + cell).GetData(0, "t", COleDateTime()), time);

  COleDateTime time;
  EXPECT_EQ(Table("t;soon").GetRecordData(0, "t", time), 1);
  EXPECT_EQ(time.GetStatus(), COleDateTime::invalid);
}

TEST(StringSplit, OwnSeparatorsLinesAndAssignment) {
  CStringSplit table;
  table.SetFlag('|', '\n');
  const std::vector<CString> lines = {"a|b", "\x81\x7C|2", ""};
  table.Init(&lines);
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetRecordDataCString(0, "b"), "2");

  table = Table("x|y\n1|2,3");
  EXPECT_EQ(table.GetRecordDataCString(0, "y"), "2,3");
  table.ClearData();
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.GetColoum("y"), 1);
  table.ClearAll();
  EXPECT_EQ(table.GetColoum("y"), -1);
}

}  // namespace
}  // namespace dqv
