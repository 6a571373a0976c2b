/*
 * Checks that dates convert to and from OLE day numbers, that impossible ones are marked invalid,
 * and that spans add and subtract to the exact second.
 */
#include <cmath>

#include "testing.h"

namespace dqv {
namespace {

TEST(DateTime, MatchesTheOleDayNumber) {
  const std::pair<COleDateTime, DATE> cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0},       {{1900, 1, 1, 6, 0, 0}, 2.25},   {{1899, 12, 29, 6, 0, 0}, -1.25},
      {{2024, 2, 29, 12, 0, 0}, 45351.5}, {{100, 1, 1, 0, 0, 0}, -657434}, {{9999, 12, 31, 0, 0, 0}, 2958465},
  };
  for (const auto& [time, number] : cases) {
    EXPECT_EQ(time.m_dt, number);
    EXPECT_EQ(COleDateTime(number), time);
  }
  const COleDateTime last(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(last.Format("%Y-%m-%d %H:%M:%S"), "9999-12-31 23:59:59");
  EXPECT_EQ(COleDateTime(2024, 1, 7, 0, 0, 0).GetDayOfWeek(), 1);
  // Before day zero the fraction still counts forward from midnight: -1.25 is 06:00 and -1.75 is
  // 18:00 of the same day, so the smaller number is the later time.
  EXPECT_LT(COleDateTime(-1.25), COleDateTime(-1.75));
}

TEST(DateTime, ImpossibleTimesAreInvalidAndUnordered) {
  const COleDateTime valid(2024, 1, 1, 0, 0, 0);
  // Month 257 would turn into 1 if it were cut to eight bits before the range check. An invalid
  // time compares false in every way tried here, like a NaN.
  for (const COleDateTime& time :
       {COleDateTime(2023, 2, 29, 0, 0, 0), COleDateTime(99, 1, 1, 0, 0, 0), COleDateTime(2024, 257, 1, 0, 0, 0),
        COleDateTime(2024, 1, 1, 24, 0, 0), COleDateTime(NAN), COleDateTime(3e6)}) {
    EXPECT_EQ(time.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(time.GetYear(), -1);
    EXPECT_EQ(time.Format("%Y"), "Invalid DateTime.");
    EXPECT_FALSE(time < valid || time > valid || time == valid);
  }
  COleDateTime null;
  null.SetStatus(COleDateTime::null);
  EXPECT_EQ(null.Format("%Y"), "");
}

TEST(DateTime, AddsAndSubtractsSpans) {
  const COleDateTime eve(2023, 12, 31, 23, 59, 30);
  const COleDateTime later = eve + COleDateTimeSpan(1, 0, 0, 45);
  EXPECT_EQ(later, COleDateTime(2024, 1, 2, 0, 0, 15));
  // One day and 45 seconds, 86400 + 45, negative because the later time is subtracted.
  EXPECT_EQ((eve - later).GetTotalSeconds(), -86445);
  EXPECT_EQ(later - (later - eve), eve);
}

}  // namespace
}  // namespace dqv
