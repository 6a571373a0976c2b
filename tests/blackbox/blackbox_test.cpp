/*
 * Tests a store that keeps one slot for each second of a day and one column for each named item.
 * Feed first claims the slot with InsertTime and then hands that slot to InsertData, the order the
 * store expects. Occupied slots are linked to their neighbours, and the tests compare these links,
 * the extremes and the recorded unit changes with values worked out here, in two cases by a simple
 * model fed with random seconds. The last tests cover unit conversion and the trace dumps.
 */
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <set>

#include "dqv/blackbox/blackboxdatauint.h"
#include "dqv/core/funitchange.h"
#include "support/scratchenvironment.h"
#include "testing.h"

namespace dqv {
namespace {

// Splits a second of the day into a clock time: 3661 gives 01:01:01.
COleDateTime At(int second) { return {2015, 6, 1, second / 3600, second / 60 % 60, second % 60}; }

class BlackBox : public testing::Test {
 protected:
  struct Day : CBlackBoxDataUint {
    std::pair<int, int> LinksOf(int slot) const { return {m_vecItem[slot].nPre, m_vecItem[slot].nNext}; }
  };

  BlackBox() { day.AddItem("speed"); }

  void Feed(int second, double reading, bool ok = true, EBlackBoxUnit unit = EBlackBoxUnit_None) {
    day.InsertData(day.InsertTime(At(second)), reading, ok, unit);
  }

  // Copies only the first nUintCount entries, the part of the array in use.
  std::vector<SBlackDataUnit> Units() {
    const SBlackDataField& field = *day.GetDataField("speed");
    return {field.units, field.units + field.nUintCount};
  }

  Day day;
  double value = 0;
  double smallest = 0;
};

TEST_F(BlackBox, LinksOccupiedSecondsAndWalksOverValidOnes) {
  Feed(28800, 1);
  Feed(28805, 5);
  Feed(28803, 3, false);
  // The slot fed into an empty day links back to itself, and 28805, which came after it, has -1
  // for no successor. Feeding 28803 last rewrites the links on both sides. An invalid reading
  // occupies its slot like a valid one.
  EXPECT_THAT((std::vector{day.LinksOf(28800), day.LinksOf(28803), day.LinksOf(28805)}),
              ElementsAre(std::pair(28800, 28803), std::pair(28800, 28805), std::pair(28803, -1)));
  EXPECT_EQ(std::pair(day.GetDataCount(), day.GetDataCount("speed")), std::pair(3, 2));

  // An invalid reading returns false but still fills in the value.
  EXPECT_TRUE(!day.GetDataByTime(At(28803), 0, value) && value == 3);
  EXPECT_TRUE(day.GetDataByTime(At(28800), 0, value) && value == 1);
  day.SetLock(1);
  EXPECT_FALSE(day.GetDataByIndex(0, 28800, value, nullptr));
  COleDateTime time;
  // The walks start from unoccupied seconds too, pass over the invalid 28803, and go on answering
  // under the lock that stops GetDataByIndex.
  EXPECT_EQ(day.GetDataBySuoyinNext(28801, 0, value, &time), 28805);
  EXPECT_TRUE(value == 5 && time == At(28805));
  EXPECT_EQ(day.GetDataBySuoyinPre(28804, 0, value, nullptr), 28800);
  EXPECT_EQ(day.GetDataBySuoyinNext(28806, 0, value, nullptr), -1);
  EXPECT_EQ(day.GetDataBySuoyinPre(28799, 0, value, nullptr), -1);

  day.ClearData();
  EXPECT_TRUE(!day.IsLock() && day.GetDataCount("speed") == 0 && day.GetIndexByTime(At(28800)) == -1);
  // The first time after a clear sets the date for the whole day, so the 2015 time inserted next
  // is reported as 2020-02-29.
  day.InsertTime({2020, 2, 29, 0, 0, 0});
  day.InsertTime(At(3661));
  EXPECT_EQ(day.GetTimeByTimeIndex(3661), COleDateTime(2020, 2, 29, 1, 1, 1));
}

TEST_F(BlackBox, ExtremesComeOnlyFromValidValues) {
  Feed(1, 7, false);
  day.SetItemData(1, 0, 8, false);
  EXPECT_FALSE(day.GetDataRange(0, value, smallest));
  EXPECT_EQ(day.GetDataField(0)->dMax, -99999);

  Feed(2, NAN);
  Feed(3, 250'000);
  Feed(4, 250'000);
  day.SetItemData(1, 0, 200'000, true);
  // Slot 3 already holds a valid value, so this 1 must not reach the range. Slot 1 was invalid
  // until the call before, which is how 200,000 became the minimum.
  day.SetItemData(3, 0, 1, true);
  EXPECT_TRUE(day.GetDataRange("speed", value, smallest));
  EXPECT_EQ(std::pair(value, smallest), std::pair(250'000.0, 200'000.0));
  // Slots 3 and 4 share the maximum; the earlier one is kept.
  EXPECT_EQ(day.GetDataField(0)->nMaxIndex, 3);
  EXPECT_EQ(std::pair(day.GetSuoyinFirst(0), day.GetSuoyinLast(0)), std::pair(1, 4));
}

TEST_F(BlackBox, WhatLiesOutsideStoresAndAnswersNothing) {
  EXPECT_EQ(day.InsertTime({2015, 2, 30, 0, 0, 0}), -1);
  Feed(0, 1);
  // 5 lies within the day but is unoccupied, and 86400 is one past the last second. A walk from -1
  // is not moved up to slot 0, although that slot holds a value.
  for (const int slot : {-1, 5, 86400, INT_MIN, INT_MAX}) {
    EXPECT_EQ(day.InsertData(slot, 9, true, EBlackBoxUnit_Kmh), -1);
    day.SetItemData(slot, 0, 9, true);
    EXPECT_FALSE(day.GetDataByIndex(0, slot, value, nullptr));
    EXPECT_EQ(day.GetDataBySuoyinNext(slot, 0, value, nullptr), -1);
  }

  const test::TraceCapture trace;
  Feed(0, 9);
  EXPECT_EQ(trace.Text(), "\nQV_Public: 00:00:00 时间重复 " + std::string(48, '@') + " \n");
  EXPECT_FALSE(day.AddItem("speed"));
  for (const int column : {-2, -1, 1}) {
    day.SetItemData(0, column, 9, true);
    EXPECT_FALSE(day.GetDataByIndex(column, 0, value, nullptr) || day.GetDataRange(column, value, value));
    EXPECT_EQ(day.GetDataBySuoyinPre(0, column, value, nullptr), -1);
    EXPECT_EQ(day.GetDataCount(column), -1);
    EXPECT_EQ(day.GetUnitName(column), "");
  }
  // None of the failed calls above may have written to the output.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(std::pair(day.GetDataCount(), day.GetDataCount(0)), std::pair(1, 1));
}

TEST_F(BlackBox, UnitsDoNotDependOnTheOrderOfFeeding) {
  // The largest slot is 119 * 719 = 85561, still below 86400.
  constexpr int kStride = 719;  // Over the whole day, and near seconds as well as far ones.
  std::mt19937 random(1);
  for (int round = 0; round < 12; ++round) {
    // From two or three changes up to many more than the statistics keep. Every seventh second is invalid.
    std::vector<EBlackBoxUnit> units(120, EBlackBoxUnit_Kmh);
    std::vector<SBlackDataUnit> expected;
    for (int second = 1; second < 120; ++second) {
      units[second] = std::cmp_less_equal(random() % 30, round) ? EBlackBoxUnit(random() % 3) : units[second - 1];
      const bool isChange = expected.empty() || expected.back().eUnit != units[second];
      const int slot = round % 2 == 0 ? second : second * kStride;
      // The model records a unit at the first valid second that shows it, so a change at second 7
      // counts from 8 if it lasts. It stops after ten entries. Second 0 is invalid, which is why
      // the loop can start at 1.
      if (second % 7 != 0 && isChange && expected.size() < 10) expected.push_back({slot, units[second]});
    }
    std::vector<int> seconds(120);
    std::iota(seconds.begin(), seconds.end(), 0);
    // Rounds 0, 4 and 8 feed in ascending order, the others shuffled.
    if (round % 4 != 0) std::ranges::shuffle(seconds, random);

    day.ClearData();
    for (const int second : seconds) {
      Feed(round % 2 == 0 ? second : second * kStride, 1, second % 7 != 0, units[second]);
    }
    EXPECT_EQ(Units(), expected) << round;
  }
}

TEST_F(BlackBox, LinksDoNotDependOnHowFarTheNeighboursAre) {
  std::mt19937 random(2);
  // Both sides of 64 and 4096, and the first and last second of the day.
  std::vector<int> seconds = {4097, 0, 86'399, 63, 64, 4095, 4096};
  for (int i = 0; i < 3000; ++i) seconds.push_back(static_cast<int>(random() % CBlackBoxData::kSecondsOfDay));
  std::set<int> fed;
  std::map<int, std::pair<int, int>> expected;
  for (const int second : seconds) {
    Feed(second, 1);
    const auto [at, isNew] = fed.insert(second);
    if (!isNew) continue;
    const int previous = at == fed.begin() ? -1 : *std::prev(at);
    const int next = std::next(at) == fed.end() ? -1 : *std::next(at);
    if (previous != -1) expected[previous].second = second;
    if (next != -1) expected[next].first = second;
    // A lone second links to itself both ways. 4097 starts as (4097, 4097); feeding 0 makes it (0,
    // 4097) and gives 0 the links (-1, 4097). The forward link to itself stays until a later
    // second arrives.
    expected[second] = previous == -1 && next == -1 ? std::pair(second, second) : std::pair(previous, next);
  }
  for (const auto& [second, links] : expected) EXPECT_EQ(day.LinksOf(second), links) << second;
}

TEST_F(BlackBox, AnswersInDisplayUnits) {
  const test::ScratchEnvironment scratch("[Unit]\nSpeed=7\n");
  CFUnitChange::SetUnitTarget(EUnitSpeed_Kmh);
  CFUnitChange::SetUnitTarget(EUnitTemp_Celsius);
  CFUnitChange::SetUnitTarget(EUnitLength_Metre);
  day.AddItem("trip");
  Feed(10, 100, true, EBlackBoxUnit_Mph);
  // A second InsertData on the same slot fills the next column, here trip.
  day.InsertData(10, 2, true, EBlackBoxUnit_Kilometre);
  Feed(20, 50, true, EBlackBoxUnit_Kmh);

  day.GetDataRange(0, value, smallest);
  EXPECT_DOUBLE_EQ(value, 160.9);
  EXPECT_EQ(smallest, 50);
  EXPECT_TRUE(day.GetDataByIndex(1, 10, value, nullptr) && value == 2000);
  EXPECT_DOUBLE_EQ(day.ChangeUnit(212, EBlackBoxUnit_Fahrenheit), 100);
  EXPECT_EQ(day.ChangeUnit(5, EBlackBoxUnit(9)), 5);
  // Copying into the base class shows the stored number: readings are kept in the unit they came
  // in, and Day converts them when asked.
  EXPECT_TRUE(CBlackBoxData(day).GetDataByIndex(0, 10, value, nullptr) && value == 100);

  // The column keeps the name MPH, although the target is km/h, until BlackDataAfterInitUnit runs.
  EXPECT_EQ(day.GetUnitName("speed"), "MPH");
  day.BlackDataAfterInitUnit();
  EXPECT_EQ(day.GetUnitName("speed") + ' ' + day.GetUnitName("trip"), "KM/H Km");
}

TEST_F(BlackBox, DumpsAColumnToTheTrace) {
  Feed(1, 1.5, true, EBlackBoxUnit_Kmh);
  Feed(3, 2, true, EBlackBoxUnit_Metre);
  Feed(5, 3, true, EBlackBoxUnit_Metre);
  CFUnitChange::SetUnitTarget(EUnitLength_Metre);
  const test::TraceCapture trace;
  day.Test_Next("unknown", 1, -1, -1);
  day.Test_Next("speed", 1, 2, 4);
  day.Test_Pre("speed", 0, -1, 4);
  day.Test_Item("speed", 4, 99);
  day.Test_Unit("speed");
  day.Test_ItemInfo("speed");
  // Removes source positions, rulers and line breaks, so moving a trace call to another line does
  // not break the test.
  const std::string text =
      std::regex_replace(trace.Text(), std::regex(R"(src/dqv/[\w/]+\.cpp\(\d+\) : |={9,}|\n)"), "");
  // The unknown name prints nothing. The range 4-99 is cut to 4-5 because 5 is the last occupied
  // slot. 18991230 is the date of a COleDateTime whose value is zero. Two equal units in a row
  // make one entry, hence UintCount=2.
  EXPECT_EQ(text,
            " id = 3, Data = 2.0000000, bOk = 1, Time=20150601-000003 "
            " id = 3, Data = 2.0000000, bOk = 1, Time=18991230-000000 "
            " id = 1, Data = 1.5000000, bOk = 1, Time=18991230-000000 "
            " Test_Item  name=speed, 原始长度 4-99,实际长度 4-5 "
            " index = 4, Data = 0.0000000, bOk = 0, bHaveData = 0 "
            " index = 5, Data = 3.0000000, bOk = 1, bHaveData = 1 "
            " Test_Unit name=speed "
            " id=0 index = 1, TimeId = 20150601-000001, Unit = 1 ,UnitName = kmh"
            " id=1 index = 3, TimeId = 20150601-000003, Unit = 5 ,UnitName = Error"
            " Test_ItemInfo  Count = 3First=1,End=5(min = 1.500000, max = 3.000000)UintCount=2");
}

}  // namespace
}  // namespace dqv
