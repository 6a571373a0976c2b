#include "databasetest.h"

namespace dqv {
namespace {

using ParameterTest = DatabaseFixture;

template <class T>
T Converted(const _variant_t& value) {
  CAdoParameter parameter;
  T result{};
  EXPECT_TRUE(parameter.SetValue(value) && parameter.GetValue(result));
  return result;
}

TEST_F(ParameterTest, TakesItsSizeFromTheFirstValue) {
  const auto sizeFor = [](const auto& value) {
    CAdoParameter parameter;
    parameter.SetValue(value);
    return parameter.GetSize();
  };
  EXPECT_THAT((std::array{sizeFor(_variant_t(1)), sizeFor(true), sizeFor(BYTE{1}), sizeFor(1L), sizeFor(1.0),
                          sizeFor("车a"_ansi), sizeFor("")}),
              ElementsAre(16, 2, 1, 4, 8, 3, 0));

  CAdoParameter sized(adDouble, 4, adParamInputOutput, "speed");
  EXPECT_TRUE(sized.SetValue(2.5) && sized.SetValue(""));
  EXPECT_EQ(sized.GetSize(), 4);
  EXPECT_EQ(sized.GetParameter()->GetValue().Type(), VT_NULL);
  EXPECT_FALSE(sized.SetDirection(static_cast<ParameterDirectionEnum>(9)));
  EXPECT_TRUE(Traced("Warning: SetDirection 方法发生异常"));
  EXPECT_EQ(sized.GetDirection(), adParamInputOutput);
  EXPECT_THROW(CAdoParameter(static_cast<DataTypeEnum>(999)), _com_error);
}

TEST_F(ParameterTest, ConvertsValues) {
  struct Case {
    _variant_t value;
    long integer;
    double real;
    const char* text;
  };
  const Case cases[] = {
      {_variant_t::Null(), 0, 0, ""},
      {true, -1, -1, "TRUE"},
      {{-1, VT_I1}, 255, 255, "255"},
      {{40'000, VT_UI2}, 40'000, 40'000, "40000"},
      {4'000'000'000U, 4'000'000'000, 4e9, "4000000000"},
      {-9'007'199'254'740'993L, -9'007'199'254'740'993, -9'007'199'254'740'992.0, "-9007199254740993"},
      {2.5, 3, 2.5, "2.50000000"},
      {-2.5F, -2, -2.5, "-2.5000"},
      {-3.0, -3, -3, "-3.00000000"},
      {COleCurrency(-2, -5000), -2, -2.5, "-2.5"},
      {_variant_t::FromDecimal("3.5"), 4, 3.5, "3.50000000"},
      {" 42.5 km", 42, 42.5, " 42.5 km"},
  };
  for (const Case& one : cases) {
    EXPECT_EQ(Converted<long>(one.value), one.integer) << one.text;
    EXPECT_EQ(Converted<double>(one.value), one.real) << one.text;
    EXPECT_EQ(Converted<CString>(one.value), one.text);
  }
  EXPECT_EQ(Converted<CString>(~0UL), "18446744073709551615");
  EXPECT_EQ(Converted<CString>({0xBEEF, VT_VOID}), "    beef");
  EXPECT_EQ(Converted<short>(true), -1);
  EXPECT_EQ(trace.Text(), "");

  EXPECT_EQ(Converted<BYTE>("42"), 0);
  EXPECT_TRUE(Traced("Warning: 未处理的 _variant_t 类型值; 文件: "));
  EXPECT_EQ(Converted<int>(COleDateTime(45'000.0)), 0);
  EXPECT_FALSE(Converted<bool>(1));
  EXPECT_EQ(Converted<COleDateTime>(1.0).GetStatus(), COleDateTime::null);

  CAdoParameter large;
  int narrow = 7;
  EXPECT_FALSE(large.SetValue(1L << 31) && large.GetValue(narrow));
  EXPECT_EQ(narrow, 7);
  short small = 0;
  EXPECT_FALSE(large.SetValue(_variant_t(40'000, VT_UI2)) && large.GetValue(small));
}

TEST_F(ParameterTest, AMissingOneGivesTheFailureValue) {
  CAdoCommand command;
  EXPECT_FALSE(command.Append(CAdoParameter().GetParameter()));
  ASSERT_TRUE(command.Append(command.CreateParameter("Seats", adInteger, adParamInput, 4, 40)));
  EXPECT_EQ(command.GetParamter("seats"), command.GetParameter(0));
  EXPECT_EQ(command.GetParameter(1), nullptr);
  EXPECT_TRUE(Traced("Warning: GetParamter 方法发生异常"));
  EXPECT_EQ(command.GetValue("other").Type(), VT_NULL);
  EXPECT_EQ(command[-1].GetName(), "");
  EXPECT_TRUE(Traced("Warning: operator [] 方法发生异常"));
  EXPECT_FALSE(command.Execute());
}

TEST_P(DatabaseTest, ParametersAreBoundByTypeAndNeverCut) {
  Run("CREATE TABLE t (a BIGINT, b VARCHAR(99), c TIMESTAMP, d DOUBLE PRECISION, e BOOLEAN, f BYTEA, g INTEGER)");
  const CString hostile = "粤'); DROP TABLE t; --\\"_ansi;
  CAdoCommand insert(&db, "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)");
  const std::pair<DataTypeEnum, _variant_t> values[] = {
      {adBigInt, 1L << 40},  {adVarChar, hostile}, {adDate, COleDateTime(2024, 3, 5, 7, 8, 9)},
      {adDouble, 0.1 + 0.2}, {adBoolean, true},    {adVarBinary, _variant_t::FromBytes("\0\xFF"s)},
      {adInteger, "  12"}};
  for (const auto& [type, value] : values) insert.Append(insert.CreateParameter("", type, adParamInput, 1, value));
  ASSERT_TRUE(insert.Execute()) << db.GetLastErrorText();
  for (int index = 0; index < 7; ++index) insert[index].SetValue("");
  ASSERT_TRUE(insert.Execute()) << db.GetLastErrorText();
  insert[6].SetValue("twelve");
  EXPECT_FALSE(insert.Execute());
  EXPECT_EQ(Query("SELECT * FROM t"),
            "1099511627776,粤'); DROP TABLE t; --\\,2024-03-05 07:08:09,0.30000000,TRUE,[BLOB],12 ,,,,,,");
  EXPECT_EQ(Query("SELECT g FROM t WHERE d > 0.3"), "12");

  CAdoCommand select(&db, "SELECT COUNT(*) FROM t WHERE b = ? AND c = '2024-03-05 07:08:09' AND g + 1 > ?");
  EXPECT_FALSE(select.Execute());
  select.Append(select.CreateParameter("b", adVarWChar, adParamInput, 0, hostile));
  select.Append(select.CreateParameter("g", adInteger, adParamInput, 0, 12));
  rs = select.Execute();
  EXPECT_EQ(Dump(rs), "1");
  select["g"].SetValue(13);
  EXPECT_TRUE(rs.Requery());
  EXPECT_EQ(Dump(rs), "0");
}

TEST_F(PostgreSqlTest, ProceduresAndFunctionsGiveOutputAndReturnValues) {
  Run("CREATE PROCEDURE board(n INTEGER, INOUT total BIGINT, OUT note TEXT) LANGUAGE plpgsql AS "
      "$$ BEGIN total := total + n; note := repeat('满', n); END $$");
  Run("CREATE FUNCTION twice(n BIGINT) RETURNS BIGINT LANGUAGE sql AS 'SELECT 2 * n'");

  for (const auto& [text, type] : {std::pair("board", adCmdStoredProc), {"CALL board(?, ?, ?)", adCmdText}}) {
    CAdoCommand board(&db, text, type);
    board.Append(board.CreateParameter("n", adInteger, adParamInput, 0, 5000));
    board.Append(board.CreateParameter("total", adBigInt, adParamInputOutput, 0, 1L << 32));
    board.Append(CAdoParameter(adVarChar, 10, adParamOutput, "note").GetParameter());
    ASSERT_TRUE(board.Execute()) << db.GetLastErrorText();
    EXPECT_EQ(board.GetValue("total"), _variant_t((1L << 32) + 5000));
    EXPECT_EQ(board.GetValue(2).Text().GetLength(), 10'000);
  }
  for (const auto& [text, type] : {std::pair("public.twice", adCmdStoredProc), {"{? = call twice(?)}", adCmdText}}) {
    CAdoCommand twice(&db, text, type);
    twice.Append(twice.CreateParameter("result", adBigInt, adParamReturnValue));
    twice.Append(twice.CreateParameter("n", adBigInt, adParamInput, 0, 1L << 32));
    ASSERT_TRUE(twice.Execute()) << db.GetLastErrorText();
    EXPECT_EQ(twice.GetValue(0), _variant_t(1L << 33)) << text;
  }
}

TEST_F(SqliteTest, WhatTheDriverCannotDoFails) {
  EXPECT_FALSE(CAdoCommand(&db, "board", adCmdStoredProc).Execute());
  CAdoCommand command(&db, "SELECT ?");
  command.Append(command.CreateParameter("n", adInteger, adParamOutput));
  EXPECT_FALSE(command.Execute());
  EXPECT_EQ(db.GetError(0)->GetSQLState(), "HYC00");
}

}  // namespace
}  // namespace dqv
