// The repayment schedule, read back from tovel-calc's JSON: its rows sum to
// its totals (checked with an exact decimal sum, not with the program's
// accumulator), the last balance is zero, and in yen-floor mode the rows are
// whole yen that add up exactly and reproduce lenders' published figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "calc_program.h"
#include "json.h"
#include "tests/oracles/decimal_sum.h"

namespace tovel::test {
namespace {

struct Amount {
  std::string text;
  double value;
};
struct Row {
  int64_t number;
  Amount installment, interest, principal, balance;
};
struct Schedule {
  std::string rounding;
  std::vector<Row> rows;
  Amount repaid, interest, principal;
};

Amount ReadAmount(const Json& j) {
  return {j["text"].text, AmountValue(j).value_or(std::nan(""))};
}

// Runs `schedule` with --format json and reads the result; fails the test
// when the program fails or its output is not the expected JSON.
Schedule RunSchedule(const std::vector<std::string>& loan, const std::string& rounding) {
  std::vector<std::string> args = {"schedule"};
  args.insert(args.end(), loan.begin(), loan.end());
  args.insert(args.end(), {"--rounding", rounding, "--format", "json"});
  const RunResult r = RunCalc(args);
  Schedule s;
  EXPECT_TRUE(r.exited && r.status == 0 && r.err.empty()) << Describe(args, r);
  const std::optional<Json> json = ParseJson(r.out);
  EXPECT_TRUE(json.has_value()) << "not JSON: " << Describe(args, r);
  if (!json) {
    return s;
  }
  s.rounding = (*json)["rounding"].text;
  for (const Json& row : (*json)["rows"].items) {
    s.rows.push_back({std::stoll(row["number"].text), ReadAmount(row["instalment"]),
                      ReadAmount(row["interest"]), ReadAmount(row["principal"]),
                      ReadAmount(row["balance"])});
  }
  const Json& totals = (*json)["totals"];
  s.repaid = ReadAmount(totals["repaid"]);
  s.interest = ReadAmount(totals["interest"]);
  s.principal = ReadAmount(totals["principal"]);
  return s;
}

// The calculator's instalment for the loan, in this process.
double CoreInstallment(const std::vector<std::string>& loan) {
  return ComputeInstallment(ParseDecimalField(loan[0]), ParseDecimalField(loan[1]),
                            ParseIntegerField(loan[2]), ParseIntegerField(loan[3]))
      .amount;
}

// Every amount's text is the calculator's text for its value.
void ExpectCalculatorTexts(const Schedule& s) {
  for (const Row& row : s.rows) {
    for (const Amount* a : {&row.installment, &row.interest, &row.principal, &row.balance}) {
      ASSERT_EQ(a->text, FormatAmount(a->value)) << "row " << row.number;
    }
  }
  for (const Amount* a : {&s.repaid, &s.interest, &s.principal}) {
    EXPECT_EQ(a->text, FormatAmount(a->value));
  }
}

// Rows numbered 1, 2, ..., the last balance zero.
void ExpectRowsEndCleared(const Schedule& s, int64_t count) {
  ASSERT_FALSE(s.rows.empty());
  ASSERT_LE(static_cast<int64_t>(s.rows.size()), count);
  for (std::size_t k = 0; k < s.rows.size(); ++k) {
    ASSERT_EQ(s.rows[k].number, static_cast<int64_t>(k) + 1);
  }
  EXPECT_EQ(s.rows.back().balance.value, 0.0);
  EXPECT_EQ(s.rows.back().balance.text, "0.00");
}

// exact: every instalment but the last is the calculator's, the last one
// repays the balance left with its interest, and each total is the exact sum
// of its column rounded to the nearest double.
TEST(ScheduleTest, ExactRowsSumToTheirTotals) {
  const std::vector<std::vector<std::string>> loans = {
      {"100", "12", "12", "2"},
      {"100", "6", "12", "12"},
      {"300000000", "1.0", "12", "180"},
      {"30000000", "0.5", "12", "420"},
      {"100", "0", "12", "7"},              // rate zero, 100/7 inexact
      {"-500", "3", "12", "24"},            // negative principal
      {"100", "-2", "12", "24"},            // negative rate
      {"1", "1000", "1", "40"},             // a fast rate: B = 11^40
      {"1e300", "3", "12", "360"},          // near the top of the double range
      {"1e-300", "5", "12", "30"},          // near the bottom
      {"0.01", "12", "365", "3650"},        // daily, tiny amounts
      {"123456789.12", "7.25", "52", "1"},  // one row: the instalment clears it
  };
  for (const auto& loan : loans) {
    SCOPED_TRACE(loan[0] + " " + loan[1] + " " + loan[2] + " " + loan[3]);
    const Schedule s = RunSchedule(loan, "exact");
    const int64_t count = std::stoll(loan[3]);
    ExpectRowsEndCleared(s, count);
    ASSERT_EQ(static_cast<int64_t>(s.rows.size()), count);
    ExpectCalculatorTexts(s);
    EXPECT_EQ(s.rounding, "exact");

    const double a = CoreInstallment(loan);
    DecimalSum repaid;
    DecimalSum interest;
    DecimalSum principal;
    for (const Row& row : s.rows) {
      if (row.number < count) {
        ASSERT_EQ(row.installment.value, a) << "row " << row.number;
      }
      repaid.Add(row.installment.value);
      interest.Add(row.interest.value);
      principal.Add(row.principal.value);
    }
    EXPECT_EQ(s.repaid.value, repaid.Rounded()) << repaid.Text();
    EXPECT_EQ(s.interest.value, interest.Rounded()) << interest.Text();
    EXPECT_EQ(s.principal.value, principal.Rounded()) << principal.Text();

    // The last row repays the balance before it, plus its interest, rounded once.
    const double before =
        count > 1 ? s.rows[s.rows.size() - 2].balance.value : ParseDecimalField(loan[0]);
    EXPECT_EQ(s.rows.back().principal.value, before);
    DecimalSum last;
    last.Add(before);
    last.Add(s.rows.back().interest.value);
    EXPECT_EQ(s.rows.back().installment.value, last.Rounded());

    // The principal parts repay the principal, up to the rounding of each
    // balance (half an ulp of the principal a row, at most).
    const double p = ParseDecimalField(loan[0]);
    EXPECT_LE(std::fabs(s.principal.value - p),
              static_cast<double>(count) * std::fabs(p) * 0x1p-53 * 2);
  }
}

// The rate of one period as an exact fraction, and the loan, for checking
// yen-floor interest in integers.
struct YenLoan {
  std::vector<std::string> args;
  uint64_t rate_numerator;    // RATE / 100 / PER-YEAR =
  uint64_t rate_denominator;  //   numerator / denominator
};

// yen-floor: whole yen; each row's instalment is its interest plus its
// principal part, the balance falls by the principal part, the interest is
// the balance times the decimal rate truncated, every instalment but the
// last is the calculator's truncated, and the totals are the exact sums.
TEST(ScheduleTest, YenFloorRowsAreWholeYenThatAddUp) {
  const YenLoan loans[] = {
      {{"300000000", "1.0", "12", "180"}, 1, 1200},
      {{"10000000", "2.375", "12", "360"}, 2375, 1200000},
      // 2.3 and 0.7 are not doubles: 12,000,000 yen give exactly 23,000 and
      // 7,000 yen of interest, which double arithmetic with the rates'
      // nearest doubles makes 22,999 (12e6 * 2.3 / 1200) and 6,999
      // (12e6 * (0.7 / 1200)).
      {{"12000000", "2.3", "12", "420"}, 23, 12000},
      {{"12000000", "0.7", "12", "420"}, 7, 12000},
      {{"100", "12", "12", "60"}, 1, 100},  // ends early, at row 51
      {{"100", "0", "12", "3"}, 0, 1},
      {{"0", "5", "12", "12"}, 5, 1200},  // nothing to repay: one row
      {{"50", "0", "12", "100"}, 0, 1},   // instalment 0 yen, the last repays all
  };
  for (const YenLoan& loan : loans) {
    SCOPED_TRACE(loan.args[0] + " " + loan.args[1] + " " + loan.args[2] + " " + loan.args[3]);
    const Schedule s = RunSchedule(loan.args, "yen-floor");
    const int64_t count = std::stoll(loan.args[3]);
    ExpectRowsEndCleared(s, count);
    ExpectCalculatorTexts(s);
    EXPECT_EQ(s.rounding, "yen-floor");

    const int64_t truncated = static_cast<int64_t>(std::floor(CoreInstallment(loan.args)));
    int64_t balance = std::stoll(loan.args[0]);
    int64_t repaid = 0;
    int64_t interest_sum = 0;
    int64_t principal_sum = 0;
    for (const Row& row : s.rows) {
      const auto yen = [&](const Amount& a) {
        EXPECT_EQ(a.value, std::floor(a.value)) << "row " << row.number;
        return static_cast<int64_t>(a.value);
      };
      const int64_t installment = yen(row.installment);
      const int64_t interest = yen(row.interest);
      const int64_t principal = yen(row.principal);
      ASSERT_EQ(static_cast<uint64_t>(interest),
                static_cast<uint64_t>(balance) * loan.rate_numerator / loan.rate_denominator)
          << "row " << row.number;
      ASSERT_EQ(installment, interest + principal) << "row " << row.number;
      balance -= principal;
      ASSERT_EQ(yen(row.balance), balance) << "row " << row.number;
      if (&row != &s.rows.back()) {
        ASSERT_EQ(installment, truncated) << "row " << row.number;
      }
      repaid += installment;
      interest_sum += interest;
      principal_sum += principal;
    }
    EXPECT_EQ(principal_sum, std::stoll(loan.args[0]));
    EXPECT_EQ(s.repaid.value, static_cast<double>(repaid));
    EXPECT_EQ(s.interest.value, static_cast<double>(interest_sum));
    EXPECT_EQ(s.principal.value, static_cast<double>(principal_sum));
  }
  // Rows that would repay more than is left end the schedule early.
  EXPECT_EQ(RunSchedule({"100", "12", "12", "60"}, "yen-floor").rows.size(), 51u);
}

// Lenders' published figures, computed with the instalment and each
// month's interest truncated to the yen and the last instalment clearing
// the balance. Each case gives the source's stated figures.
struct Published {
  const char* source;
  std::vector<std::string> loan;
  double installment;  // the monthly instalment published
  double repaid;       // total repaid
  double interest;     // total interest
  // Further published figures: the sums of instalment, principal part and
  // interest over months [first, last], and the balance after the last
  // (-1 when not given); first = 0 when the source gives none.
  int first, last;
  double period_repaid, period_principal, period_interest, period_balance;
};

const Published kPublished[] = {
    // ローン計算ドットコム (loankeisan.com), 3億円借入、金利1.000%、期間15年
    // (180回払): 返済総額 323,186,945円, 支払利息総額 23,186,945円,
    // 月額返済額 1,795,483円; 2回目: 元金分 1,546,771円, 利息分 248,712円,
    // 返済後残高 296,907,746円.
    {"loankeisan 3億円 1.000% 15年",
     {"300000000", "1.000", "12", "180"},
     1795483,
     323186945,
     23186945,
     2,
     2,
     1795483,
     1546771,
     248712,
     296907746},
    // 北洋銀行 (Hokuyo Bank), 住宅ローンの金利変動リスク, 変動金利型の事例:
    // 融資額 1,000万円, 適用金利 2.375%, 返済期間 30年, 元利均等返済;
    // 毎月の返済額 38,865円 (年間返済額 466,380円); 2年目の内訳 元金
    // 236,949円, 利息 229,431円; 30年間の総返済額 13,991,280円 (金利が
    // 変動しない場合), so 3,991,280円 of interest. 360 x 38,865 would be
    // 13,991,400.
    {"Hokuyo Bank 1,000万円 2.375% 30年",
     {"10000000", "2.375", "12", "360"},
     38865,
     13991280,
     3991280,
     13,
     24,
     466380,
     236949,
     229431,
     -1},
    // ローン計算ドットコム, 1億円借入、金利3.000%、期間15年 (年次): 返済総額
    // 124,304,610円, 支払利息総額 24,304,610円, 月額返済額 690,581円;
    // 15年目: 返済年額 8,287,002円, 元金分 8,153,901円, 利息分 133,101円,
    // 返済後残高 0円 (the last instalment 30 yen larger).
    {"loankeisan 1億円 3.000% 15年",
     {"100000000", "3.000", "12", "180"},
     690581,
     124304610,
     24304610,
     169,
     180,
     8287002,
     8153901,
     133101,
     0},
    // ローン計算ドットコム, 5,000万円借入、金利0.500%、期間22年 (264回払):
    // 返済総額 52,810,691円, 支払利息総額 2,810,691円, 月額返済額 200,040円;
    // 1回目: 元金分 179,207円, 利息分 20,833円, 返済後残高 49,820,793円.
    {"loankeisan 5,000万円 0.500% 22年",
     {"50000000", "0.500", "12", "264"},
     200040,
     52810691,
     2810691,
     1,
     1,
     200040,
     179207,
     20833,
     49820793},
    // ローン計算ドットコム, 3,000万円借入、金利3.000%、期間25年 (300回払):
    // 返済総額 42,678,858円, 支払利息総額 12,678,858円, 月額返済額 142,263円;
    // 2回目: 元金分 67,432円, 利息分 74,831円, 返済後残高 29,865,305円.
    {"loankeisan 3,000万円 3.000% 25年",
     {"30000000", "3.000", "12", "300"},
     142263,
     42678858,
     12678858,
     2,
     2,
     142263,
     67432,
     74831,
     29865305},
    // ローン計算ドットコム, 3億円借入、金利2.500%、期間23年 (276回払):
    // 返済総額 394,774,258円, 支払利息総額 94,774,258円, 月額返済額 1,430,341円.
    {"loankeisan 3億円 2.500% 23年",
     {"300000000", "2.500", "12", "276"},
     1430341,
     394774258,
     94774258,
     0,
     0,
     0,
     0,
     0,
     0},
};

TEST(ScheduleTest, YenFloorReproducesPublishedFigures) {
  for (const Published& p : kPublished) {
    SCOPED_TRACE(p.source);
    const Schedule s = RunSchedule(p.loan, "yen-floor");
    ASSERT_EQ(s.rows.size(), static_cast<std::size_t>(std::stoi(p.loan[3])));
    EXPECT_EQ(s.rows.front().installment.value, p.installment);
    EXPECT_EQ(s.repaid.value, p.repaid);
    EXPECT_EQ(s.interest.value, p.interest);
    EXPECT_EQ(s.principal.value, std::stod(p.loan[0]));
    if (p.first == 0) {
      continue;
    }
    double repaid = 0;
    double principal = 0;
    double interest = 0;
    for (int k = p.first; k <= p.last; ++k) {
      const Row& row = s.rows[static_cast<std::size_t>(k - 1)];
      repaid += row.installment.value;
      principal += row.principal.value;
      interest += row.interest.value;
    }
    EXPECT_EQ(repaid, p.period_repaid);
    EXPECT_EQ(principal, p.period_principal);
    EXPECT_EQ(interest, p.period_interest);
    if (p.period_balance >= 0) {
      EXPECT_EQ(s.rows[static_cast<std::size_t>(p.last - 1)].balance.value, p.period_balance);
    }
  }
}

// The same rows in every form: the table and the CSV show the JSON's texts.
TEST(ScheduleTest, TableAndCsvShowTheSameTexts) {
  const std::vector<std::string> loan = {"100", "6", "12", "12"};
  const Schedule s = RunSchedule(loan, "exact");
  // CSV lines end in CRLF (RFC 4180) on every platform.
  std::string csv = "number,instalment,interest,principal,balance\r\n";
  std::string table;
  for (const Row& row : s.rows) {
    csv += std::to_string(row.number) + "," + row.installment.text + "," + row.interest.text + "," +
           row.principal.text + "," + row.balance.text + "\r\n";
  }
  csv += "total," + s.repaid.text + "," + s.interest.text + "," + s.principal.text + ",\r\n";
  std::vector<std::string> args = {"schedule", "100", "6", "12", "12", "--format", "csv"};
  EXPECT_EQ(RunCalc(args).out, csv);

  args = {"schedule", "100", "6", "12", "12"};
  const RunResult r = RunCalc(args);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "  No.  Instalment    Interest   Principal     Balance\n");
  EXPECT_NE(r.out.find("\n    1        8.61        0.50        8.11       91.89\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nTotal      103.28        3.28      100.00\n"), std::string::npos)
      << r.out;
}

TEST(ScheduleTest, JapaneseTableHeadings) {
  if (!CanRunIn(Lang::kJapanese)) {
    GTEST_SKIP() << "the session's display language is not Japanese";
  }
  const RunResult r = RunCalc({"schedule", "100", "6", "12", "3"}, Lang::kJapanese);
  EXPECT_EQ(r.out,
            "  回   返済額     利息     元金     残高\n"
            "   1    33.67     0.50    33.17    66.83\n"
            "   2    33.67     0.33    33.33    33.50\n"
            "   3    33.67     0.17    33.50     0.00\n"
            "合計   101.00     1.00   100.00\n"
            "返済期間: 3か月\n");
  // Machine forms stay English.
  const RunResult csv =
      RunCalc({"schedule", "100", "6", "12", "3", "--format=csv"}, Lang::kJapanese);
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "number,instalment,interest,principal,balance\r");
}

// The summary says why a schedule looks as it does: yen-floor ended before
// COUNT, or an instalment that never exceeds the interest (3,000,000 yen at
// 1.5 % over 100,000 months: every principal part is -0.00), in every form.
TEST(ScheduleTest, SummaryNotesInEveryForm) {
  const std::vector<std::string> early = {"schedule", "1000",       "5",        "12",
                                          "100",      "--rounding", "yen-floor"};
  std::vector<std::string> args = early;
  args.insert(args.end(), {"--format", "json"});
  RunResult r = RunCalc(args);
  EXPECT_NE(r.out.find(R"(,"ends_early":{"rows":98,"count":100}})"), std::string::npos) << r.out;
  args = early;
  args.insert(args.end(), {"--format", "csv"});
  r = RunCalc(args);
  EXPECT_NE(r.out.find("\r\nnote,ends-after-row,98,,\r\n"), std::string::npos) << r.out;
  r = RunCalc(early);
  EXPECT_NE(r.out.find("\nThe schedule ends with row 98 of 100.\n"), std::string::npos) << r.out;

  // Its balance, 3,000,000 times 1.00125 less the instalment each month,
  // grows every rounding error by the rate: from row 8936 on the doubles
  // are half a cent or more from exact arithmetic, which the summary says.
  r = RunCalc({"schedule", "3000000", "1.5", "12", "100000", "--format", "json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(R"(,"instalment_does_not_exceed_interest":true,"inexact_from_row":8936}
)"),
            std::string::npos);
  r = RunCalc({"schedule", "3000000", "1.5", "12", "100000", "--format", "csv"});
  const std::string notes =
      "note,instalment-does-not-exceed-interest,,,\r\nnote,inexact-from-row,8936,,\r\n";
  EXPECT_EQ(r.out.substr(r.out.size() - notes.size()), notes);
}

// The notes of what a plan did besides its totals, in every form: an
// ill-conditioned exact schedule stops carrying cents at row 114 (its
// balances reach 1.8e25); a lowered instalment whose rounding costs more
// interest than two yen prepaid saves; a second prepayment after a first
// one cleared the balance.
TEST(ScheduleTest, PlanNotesInEveryForm) {
  struct Case {
    std::vector<std::string> args;
    std::string table, csv, json;
  };
  const Case cases[] = {
      {{"459908922.36", "13.363", "1", "585"},
       "\nFrom row 114 on, the rows no longer carry cents: an amount is half a cent or more from "
       "exact arithmetic on the same instalment and rate.\n",
       "\r\nnote,inexact-from-row,114,,\r\n",
       R"(,"inexact_from_row":114}
)"},
      {{"2539797", "11.8", "12", "600", "--rounding", "yen-floor", "--prepay", "201:2:reduce"},
       "\nTotal repaid with prepayments: 15028346.00\n"
       "Interest saved by prepayments: -9158.00\nThe prepayments cost more interest than they "
       "save: the lowered instalment's rounding adds more than the lump sums take off.\n",
       "\r\nnote,repaid-with-prepayments,15028346.00,,,\r\nnote,interest-saved,-9158.00,,,"
       "\r\nnote,prepayments-cost-interest,,,,\r\n",
       R"(,"prepayments_cost_interest":true}
)"},
      {{"1000000", "3", "12", "420", "--rounding", "yen-floor", "--prepay", "100:2000000",
        "--prepay", "200:5"},
       "\nPrepayments not paid: 1, from row 200 on, where the balance was already repaid.\n",
       "\r\nnote,prepayments-not-paid,1,200,,\r\n",
       R"(,"prepayments_not_paid":{"count":1,"from_row":200}}
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    for (const auto& [format, expected] :
         {std::pair{"table", &c.table}, {"csv", &c.csv}, {"json", &c.json}}) {
      std::vector<std::string> args = {"schedule"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.insert(args.end(), {"--format", format});
      const RunResult r = RunCalc(args);
      EXPECT_EQ(r.status, 0) << Describe(args, r);
      ASSERT_GE(r.out.size(), expected->size());
      EXPECT_EQ(r.out.substr(r.out.size() - expected->size()), *expected) << format;
    }
  }
}

// The optional columns, in every form, on two loans small enough to work
// by hand at 12 % a year (1 % a month, 6 % a half-year), in whole yen.
// Prepayment: 1,000 over 4 months is 1000 x 0.01 / (1 - 1.01^-4) = 256.28,
// 256 a month; interest 10, then 7 (of 754); 100 more with row 2 leaves
// 405; interest 4, then 1 (of 153), and row 4 pays 153 + 1. Without the
// prepayment the interest would be 10 + 7 + 5 + 2 = 24: 2 saved.
// Bonus: half of 1,200 over 6 months repaid on row 6 (every sixth row),
// 600 x 1.06 = 636; the monthly half 600 x 0.01 / (1 - 1.01^-6) = 103.53,
// 103 a month, interest 6, 5, 4, 3, 2, 1, the last row 105 + 1.
// Rate change: the prepayment's loan without it, at 24 % (2 % a month)
// from row 3: 505 left over 2 months is 505 x 0.02 / (1 - 1.02^-2) =
// 260.10, 260; interest 10, then 5 (of 255), and row 4 pays 255 + 5.
TEST(ScheduleTest, OptionalColumnsInEveryForm) {
  struct Case {
    std::vector<std::string> args;
    std::string table, csv, json;
  };
  const std::vector<std::string> prepay = {"1000",       "12",        "12",       "4",
                                           "--rounding", "yen-floor", "--prepay", "2:100"};
  const std::vector<std::string> bonus = {
      "1200", "12", "12", "6", "--rounding", "yen-floor", "--bonus-share", "50"};
  const std::vector<std::string> rate_change = {"1000",       "12",        "12",          "4",
                                                "--rounding", "yen-floor", "--rate-from", "3:24"};
  const auto amount = [](const char* text) {
    return std::string(R"({"text":")") + text + R"(","value":)" +
           std::string(text, std::string(text).find('.')) + "}";
  };
  const auto row = [&](int n, const char* a, const char* i, const char* p, const char* b) {
    return R"({"number":)" + std::to_string(n) + R"(,"instalment":)" + amount(a) +
           R"(,"interest":)" + amount(i) + R"(,"principal":)" + amount(p) + R"(,"balance":)" +
           amount(b);
  };
  const Case cases[] = {
      {prepay,
       "  No.  Instalment    Interest   Principal     Balance     Prepaid\n"
       "    1      256.00       10.00      246.00      754.00\n"
       "    2      256.00        7.00      249.00      405.00      100.00\n"
       "    3      256.00        4.00      252.00      153.00\n"
       "    4      154.00        1.00      153.00        0.00\n"
       "Total      922.00       22.00      900.00                  100.00\n"
       "Term: 4 months\n"
       "Total repaid with prepayments: 1022.00\n"
       "Interest saved by prepayments: 2.00\n",
       "number,instalment,interest,principal,balance,prepayment\r\n"
       "1,256.00,10.00,246.00,754.00,0.00\r\n"
       "2,256.00,7.00,249.00,405.00,100.00\r\n"
       "3,256.00,4.00,252.00,153.00,0.00\r\n"
       "4,154.00,1.00,153.00,0.00,0.00\r\n"
       "total,922.00,22.00,900.00,,100.00\r\n"
       "note,repaid-with-prepayments,1022.00,,,\r\n"
       "note,interest-saved,2.00,,,\r\n",
       R"({"rounding":"yen-floor","rows":[)"
       "\n" +
           row(1, "256.00", "10.00", "246.00", "754.00") + "},\n" +
           row(2, "256.00", "7.00", "249.00", "405.00") + R"(,"prepayment":)" + amount("100.00") +
           "},\n" + row(3, "256.00", "4.00", "252.00", "153.00") + "},\n" +
           row(4, "154.00", "1.00", "153.00", "0.00") +
           "}\n],\n"
           R"("totals":{"repaid":)" +
           amount("922.00") + R"(,"interest":)" + amount("22.00") + R"(,"principal":)" +
           amount("900.00") + R"(,"prepaid":)" + amount("100.00") + R"(,"interest_saved":)" +
           amount("2.00") + R"(,"repaid_with_prepayments":)" + amount("1022.00") + "}}\n"},
      {bonus,
       "  No.  Instalment    Interest   Principal     Balance       Bonus\n"
       "    1      103.00        6.00       97.00     1103.00\n"
       "    2      103.00        5.00       98.00     1005.00\n"
       "    3      103.00        4.00       99.00      906.00\n"
       "    4      103.00        3.00      100.00      806.00\n"
       "    5      103.00        2.00      101.00      705.00\n"
       "    6      742.00       37.00      705.00        0.00      636.00\n"
       "Total     1257.00       57.00     1200.00\n"
       "Term: 6 months\n",
       "number,instalment,interest,principal,balance,bonus_instalment,bonus_interest,"
       "bonus_principal\r\n"
       "1,103.00,6.00,97.00,1103.00,0.00,0.00,0.00\r\n"
       "2,103.00,5.00,98.00,1005.00,0.00,0.00,0.00\r\n"
       "3,103.00,4.00,99.00,906.00,0.00,0.00,0.00\r\n"
       "4,103.00,3.00,100.00,806.00,0.00,0.00,0.00\r\n"
       "5,103.00,2.00,101.00,705.00,0.00,0.00,0.00\r\n"
       "6,742.00,37.00,705.00,0.00,636.00,36.00,600.00\r\n"
       "total,1257.00,57.00,1200.00,,,,\r\n",
       R"({"rounding":"yen-floor","rows":[)"
       "\n" +
           row(1, "103.00", "6.00", "97.00", "1103.00") + "},\n" +
           row(2, "103.00", "5.00", "98.00", "1005.00") + "},\n" +
           row(3, "103.00", "4.00", "99.00", "906.00") + "},\n" +
           row(4, "103.00", "3.00", "100.00", "806.00") + "},\n" +
           row(5, "103.00", "2.00", "101.00", "705.00") + "},\n" +
           row(6, "742.00", "37.00", "705.00", "0.00") + R"(,"bonus":{"instalment":)" +
           amount("636.00") + R"(,"interest":)" + amount("36.00") + R"(,"principal":)" +
           amount("600.00") +
           "}}\n],\n"
           R"("totals":{"repaid":)" +
           amount("1257.00") + R"(,"interest":)" + amount("57.00") + R"(,"principal":)" +
           amount("1200.00") + "}}\n"},
      {rate_change,
       "  No.  Instalment    Interest   Principal     Balance  Rate %\n"
       "    1      256.00       10.00      246.00      754.00      12\n"
       "    2      256.00        7.00      249.00      505.00\n"
       "    3      260.00       10.00      250.00      255.00      24\n"
       "    4      260.00        5.00      255.00        0.00\n"
       "Total     1032.00       32.00     1000.00\n"
       "Term: 4 months\n",
       "number,instalment,interest,principal,balance,rate\r\n"
       "1,256.00,10.00,246.00,754.00,12\r\n"
       "2,256.00,7.00,249.00,505.00,12\r\n"
       "3,260.00,10.00,250.00,255.00,24\r\n"
       "4,260.00,5.00,255.00,0.00,24\r\n"
       "total,1032.00,32.00,1000.00,,\r\n",
       R"({"rounding":"yen-floor","rows":[)"
       "\n" +
           row(1, "256.00", "10.00", "246.00", "754.00") + R"(,"rate":"12"},)" + "\n" +
           row(2, "256.00", "7.00", "249.00", "505.00") + "},\n" +
           row(3, "260.00", "10.00", "250.00", "255.00") + R"(,"rate":"24"},)" + "\n" +
           row(4, "260.00", "5.00", "255.00", "0.00") +
           "}\n],\n"
           R"("totals":{"repaid":)" +
           amount("1032.00") + R"(,"interest":)" + amount("32.00") + R"(,"principal":)" +
           amount("1000.00") + "}}\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"schedule"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.back());
    for (const auto& [format, expected] :
         {std::pair{"table", &c.table}, {"csv", &c.csv}, {"json", &c.json}}) {
      std::vector<std::string> with_format = args;
      with_format.insert(with_format.end(), {"--format", format});
      const RunResult r = RunCalc(with_format);
      EXPECT_EQ(r.status, 0) << Describe(with_format, r);
      EXPECT_EQ(r.out, *expected) << format;
    }
  }
}

// Bonus repayments with a prepayment, on the bonus loan above: 100 with row
// 2 pays the monthly part, whose 503 less 98 and 100 leaves 305; its
// interest is then 3 (of 305), 2 and 1, and row 6 pays its last 2
// (interest 0.02, truncated) with the bonus part's 636 as before. Without
// the prepayment the interest is 57: 4 saved.
TEST(ScheduleTest, BonusWithPrepaymentPaysTheMonthlyPart) {
  const std::vector<std::string> args = {"schedule", "1200",       "12",        "12",
                                         "6",        "--rounding", "yen-floor", "--bonus-share",
                                         "50",       "--prepay",   "2:100"};
  RunResult r = RunCalc(args);
  EXPECT_EQ(r.status, 0) << Describe(args, r);
  EXPECT_EQ(r.out,
            "  No.  Instalment    Interest   Principal     Balance       Bonus     Prepaid\n"
            "    1      103.00        6.00       97.00     1103.00\n"
            "    2      103.00        5.00       98.00      905.00                  100.00\n"
            "    3      103.00        3.00      100.00      805.00\n"
            "    4      103.00        2.00      101.00      704.00\n"
            "    5      103.00        1.00      102.00      602.00\n"
            "    6      638.00       36.00      602.00        0.00      636.00\n"
            "Total     1153.00       53.00     1100.00                              100.00\n"
            "Term: 6 months\n"
            "Total repaid with prepayments: 1253.00\n"
            "Interest saved by prepayments: 4.00\n");
}

// count and rate in all three forms; a missing answer is an error with
// nothing on standard output.
TEST(ScheduleTest, CountAndRateAnswers) {
  EXPECT_EQ(RunCalc({"count", "20000000", "3", "12", "76970", "--rounding", "yen-floor"}).out,
            "420\n76652.00\n35 years\n");
  const RunResult csv = RunCalc(
      {"--format", "csv", "rate", "20000000", "76970", "12", "420", "--rounding", "yen-floor"});
  EXPECT_EQ(csv.out, "rate,instalment,exact\r\n3,76970.00,true\r\n");
  const RunResult json = RunCalc({"rate", "8000", "200", "12", "48", "--json"});
  EXPECT_EQ(json.out, R"({"rate":"9.241","instalment":{"text":"200.00","value":199.9970784456071},)"
                      R"("exact":true})"
                      "\n");
  const RunResult never = RunCalc({"count", "20000000", "3", "12", "50000"});
  EXPECT_EQ(never.status, 2);
  EXPECT_EQ(never.out, "");
  EXPECT_EQ(never.err,
            "tovel-calc: no count: the instalment does not exceed the first period's interest "
            "(50000.00), so it never repays the principal\n");
  const RunResult below = RunCalc({"rate", "100", "49", "12", "2"});
  EXPECT_EQ(below.status, 2);
  EXPECT_EQ(below.out, "");
}

// The lines of a text, each without its line end.
std::vector<std::string> Lines(const std::string& text, std::string_view end) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = text.find(end, at);
    lines.push_back(text.substr(at, next - at));
    at = next == std::string::npos ? text.size() : next + end.size();
  }
  return lines;
}

// A CSV line without its second field (the month).
std::string WithoutSecondField(const std::string& line) {
  const std::size_t first = line.find(',');
  const std::size_t second = line.find(',', first + 1);
  return line.substr(0, first) + line.substr(second);
}

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Payments in advance with a balloon, small enough to work by hand at 1 % a
// month in whole yen: 1,000 over 3 months leaving 500 is (1000 x 1.01^2 -
// 500) / (1 + 1.01 + 1.01^2) = 171.64, 171; row 1 bears no interest (829
// left), row 2 8 (666 left), and row 3 pays 666 with 6 of interest: the
// balloon with the rest. count of 171 runs one row more (row 3 would
// leave 501), and rate gives 11 % back for 171.
TEST(ScheduleTest, AdvanceAndBalloonInEveryForm) {
  const std::vector<std::string> plan = {"--due", "start",      "--balloon",
                                         "500",   "--rounding", "yen-floor"};
  EXPECT_EQ(RunCalc(Args({"schedule", "1000", "12", "12", "3"}, plan)).out,
            "  No.  Instalment    Interest   Principal     Balance\n"
            "    1      171.00        0.00      171.00      829.00\n"
            "    2      171.00        8.00      163.00      666.00\n"
            "    3      672.00        6.00      666.00        0.00\n"
            "Total     1014.00       14.00     1000.00\n"
            "Term: 3 months\n");
  EXPECT_EQ(RunCalc(Args({"schedule", "1000", "12", "12", "3", "--format", "csv"}, plan)).out,
            "number,instalment,interest,principal,balance\r\n1,171.00,0.00,171.00,829.00\r\n"
            "2,171.00,8.00,163.00,666.00\r\n3,672.00,6.00,666.00,0.00\r\n"
            "total,1014.00,14.00,1000.00,\r\n");
  const RunResult json = RunCalc(Args({"schedule", "1000", "12", "12", "3", "--json"}, plan));
  EXPECT_NE(json.out.find(R"({"number":1,"instalment":{"text":"171.00","value":171},)"
                          R"("interest":{"text":"0.00","value":0},)"),
            std::string::npos)
      << json.out;
  EXPECT_EQ(RunCalc(Args({"count", "1000", "12", "12", "171", "--format", "csv"}, plan)).out,
            "count,last_instalment,repaid,interest\r\n4,506.00,1019.00,19.00\r\n");
  EXPECT_EQ(RunCalc(Args({"rate", "1000", "171", "12", "3", "--json"}, plan)).out,
            R"({"rate":"11","instalment":{"text":"171.00","value":171},"exact":true})"
            "\n");
}

// Each refusal names the option it is about.
TEST(ScheduleTest, AdvanceAndBalloonRefusedByName) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"schedule", "1000", "12", "12", "3", "--balloon", "2000"},
       "tovel-calc: option --balloon 2000: a balloon must be less than 1030.30, what the "
       "principal grows to by the last repayment with nothing repaid\n"},
      {{"schedule", "1000", "12", "12", "12", "--due", "start", "--bonus-share", "10", "--rounding",
        "yen-floor"},
       "tovel-calc: option --due start: payments in advance cannot be used with bonus "
       "repayments\n"},
      {{"schedule", "1000", "12", "12", "12", "--balloon", "100", "--prepay", "3:100", "--rounding",
        "yen-floor"},
       "tovel-calc: option --balloon 100: a balloon cannot be used with prepayments\n"},
      {{"schedule", "1000", "12", "12", "12", "--balloon", "100", "--method", "equal-principal"},
       "tovel-calc: option --balloon 100: a balloon is for level instalments only, not for "
       "equal principal parts\n"},
      {{"count", "1000", "12", "12", "100", "--balloon", "1000"},
       "tovel-calc: option --balloon 1000: where the instalment is given, a balloon must be "
       "less than the principal\n"},
      {{"rate", "1000", "100", "12", "12", "--balloon", "1000"},
       "tovel-calc: option --balloon 1000: for a rate, a balloon must be an amount of 0 or more "
       "below the principal\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunCalc(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  const RunResult word = RunCalc({"schedule", "1000", "12", "12", "3", "--due", "middle"});
  EXPECT_EQ(word.status, 2);
  EXPECT_NE(word.err.find("--due"), std::string::npos) << word.err;
}

// Instalment reviews: a yearly loan reviewed on row 6, its rate rising from
// 5 % to 30 % on row 2 so that the instalment stops covering the interest.
// The unpaid interest has its own column (table, CSV) or member (JSON, on
// the rows that owe some), and the summary says what accrued and what the
// last row paid; the lump variant pays it with the review row instead.
TEST(ScheduleTest, ReviewsShowTheUnpaidInterestInEveryForm) {
  const std::vector<std::string> plan = {"schedule",    "1000", "5",          "1",        "7",
                                         "--rate-from", "2:30", "--rounding", "yen-floor"};
  EXPECT_EQ(
      RunCalc(Args(plan, {"--review", "5y125"})).out,
      "  No.       Instalment         Interest        Principal          Balance  Unpaid interest"
      "  Rate %\n"
      "    1           172.00            50.00           122.00           878.00                "
      "        5\n"
      "    2           172.00           172.00             0.00           878.00            91.00"
      "      30\n"
      "    3           172.00           172.00             0.00           878.00           182.00\n"
      "    4           172.00           172.00             0.00           878.00           273.00\n"
      "    5           172.00           172.00             0.00           878.00           364.00\n"
      "    6           215.00           215.00             0.00           878.00           412.00\n"
      "    7          1553.00           675.00           878.00             0.00\n"
      "Total          2628.00          1628.00          1000.00\n"
      "Term: 7 years\n"
      "Unpaid interest: 412.00 accrued, of which 412.00 was paid with the last repayment\n");
  EXPECT_EQ(RunCalc(Args(plan, {"--review", "5y125-lump", "--format", "csv"})).out,
            "number,instalment,interest,principal,balance,rate,unpaid_interest\r\n"
            "1,172.00,50.00,122.00,878.00,5,0.00\r\n"
            "2,172.00,172.00,0.00,878.00,30,91.00\r\n"
            "3,172.00,172.00,0.00,878.00,30,182.00\r\n"
            "4,172.00,172.00,0.00,878.00,30,273.00\r\n"
            "5,172.00,172.00,0.00,878.00,30,364.00\r\n"
            "6,579.00,579.00,0.00,878.00,30,48.00\r\n"
            "7,1189.00,311.00,878.00,0.00,30,0.00\r\n"
            "total,2628.00,1628.00,1000.00,,,\r\n"
            "note,unpaid-interest-accrued,412.00,,,,\r\n"
            "note,unpaid-interest-at-end,48.00,,,,\r\n");
  const std::string json = RunCalc(Args(plan, {"--review", "5y125", "--json"})).out;
  EXPECT_NE(json.find(R"("balance":{"text":"878.00","value":878},"rate":"5"},)"), std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("rate":"30","unpaid_interest":{"text":"91.00","value":91}},)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("unpaid_interest_accrued":{"text":"412.00","value":412},)"
                      R"("unpaid_interest_at_end":{"text":"412.00","value":412}})"),
            std::string::npos)
      << json;
  // Without reviews the same plan re-amortizes on row 2, as before.
  EXPECT_EQ(RunCalc(Args(plan, {"--format", "csv"})).out.find("unpaid"), std::string::npos);
}

// Reviews with a bonus part and a prepayment: the bonus instalment is
// reviewed on its own first bonus row after row 61 (row 66: 4,303 capped at
// 5,378), the lump sum that lowers the instalment sets it afresh above the
// one before (893 to 8,773), and the bonus part's unpaid interest is paid
// with its last bonus row.
TEST(ScheduleTest, ReviewsGoWithABonusAndPrepayments) {
  const RunResult r = RunCalc({"schedule", "100000", "1", "12", "72", "--rounding", "yen-floor",
                               "--rate-from", "2:30", "--bonus-share", "50", "--review", "5y125",
                               "--prepay", "66:1000:reduce", "--format", "csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* line :
       {"number,instalment,interest,principal,balance,bonus_instalment,bonus_interest,"
        "bonus_principal,prepayment,rate,unpaid_interest\r\n",
        "\r\n60,5018.00,5018.00,0.00,99326.00,4303.00,4303.00,0.00,0.00,30,62532.00\r\n",
        "\r\n66,6271.00,6271.00,0.00,98326.00,5378.00,5378.00,0.00,1000.00,30,66694.00\r\n"
        "67,8773.00,8773.00,0.00,98326.00,0.00,0.00,0.00,0.00,30,59129.00\r\n",
        "\r\n72,135772.00,42669.00,93103.00,0.00,91592.00,41592.00,50000.00,0.00,30,0.00\r\n"
        "total,276303.00,177303.00,99000.00,,,,,1000.00,,\r\n",
        "note,unpaid-interest-accrued,66694.00,,,,,,,,\r\n"
        "note,unpaid-interest-at-end,34092.00,,,,,,,,\r\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  }
}

TEST(ScheduleTest, ReviewsRefusedByName) {
  const std::string refused =
      "tovel-calc: option --review 5y125: instalment reviews apply only to level repayment at "
      "the end of each period with the interest rounded (not to equal principal, --due start, "
      "--balloon or last=level)\n";
  const std::vector<std::string> loan = {"schedule", "1000", "5", "12", "72", "--review", "5y125"};
  for (const std::vector<std::string>& more : std::vector<std::vector<std::string>>{
           {"--rounding", "yen-floor", "--method", "equal-principal"},
           {"--rounding", "yen-floor", "--due", "start"},
           {"--rounding", "yen-floor", "--balloon", "100"},
           {"--rounding", "exact"}}) {
    const RunResult r = RunCalc(Args(loan, more));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refused) << more[2];
  }
  for (const std::vector<std::string>& other :
       std::vector<std::vector<std::string>>{{"count", "1000", "5", "12", "100"},
                                             {"rate", "1000", "100", "12", "12"},
                                             {"borrow", "5000000", "1", "35"}}) {
    const RunResult r = RunCalc(Args(other, {"--review", "5y125"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--review"), std::string::npos) << r.err;
  }
  const RunResult word = RunCalc(Args(loan, {"--review", "5y"}));
  EXPECT_EQ(word.status, 2);
  EXPECT_NE(word.err.find("--review"), std::string::npos) << word.err;
}

// A dated schedule is the undated one with a month on every row: the same
// amounts line by line, the bonus on the rows of the bonus months in the
// calendar (row 1 in the start's month, as --first-month put it), a
// prepayment by year-month on that month's row; CSV notes the last month.
TEST(ScheduleTest, DatedRowsAreTheUndatedRowsWithTheirMonths) {
  const std::vector<std::string> loan = {"schedule",  "1200000",       "2.5", "12",
                                         "24",        "--format",      "csv", "--rounding",
                                         "yen-floor", "--bonus-share", "40",  "--bonus-months",
                                         "7,12"};
  for (const std::string start : {"2025-01", "2025-11", "2025-12", "9997-12"}) {
    SCOPED_TRACE(start);
    const std::string month = std::to_string(std::stoi(start.substr(5)));
    const RunResult dated = RunCalc(Args(loan, {"--start", start}));
    const RunResult undated = RunCalc(Args(loan, {"--first-month", month}));
    ASSERT_EQ(dated.status, 0) << dated.err;
    const std::vector<std::string> d = Lines(dated.out, "\r\n");
    const std::vector<std::string> u = Lines(undated.out, "\r\n");
    ASSERT_EQ(d.size(), u.size() + 1);
    EXPECT_EQ(d[0],
              "number,month,instalment,interest,principal,balance,bonus_instalment,"
              "bonus_interest,bonus_principal");
    int bonus_rows = 0;
    for (std::size_t k = 1; k < u.size(); ++k) {
      EXPECT_EQ(WithoutSecondField(d[k]), u[k]) << k;
      // Bonus rows are the July and December rows, counted from the start
      // month by month.
      if (k <= 24) {
        const int32_t m = (std::stoi(start.substr(5)) - 1 + static_cast<int32_t>(k) - 1) % 12 + 1;
        const bool bonus = d[k].find(",0.00,0.00,0.00") == std::string::npos;
        EXPECT_EQ(bonus, m == 7 || m == 12) << d[k];
        bonus_rows += bonus ? 1 : 0;
        const std::string field = d[k].substr(d[k].find(',') + 1, 7);
        EXPECT_EQ(field.substr(5), (m < 10 ? "0" : "") + std::to_string(m)) << d[k];
      }
    }
    EXPECT_EQ(bonus_rows, 4);
    const int32_t year = std::stoi(start.substr(0, 4)) + (std::stoi(start.substr(5)) == 1 ? 1 : 2);
    const std::string last_month = std::to_string(year) + "-" +
                                   (start == "2025-01"        ? "12"
                                    : start.substr(5) == "11" ? "10"
                                                              : "11");
    EXPECT_EQ(d.back(), "note,last-month," + last_month + ",,,,,,");
  }

  // A prepayment by its month is the one on that month's row.
  const std::vector<std::string> prepaid = {"schedule",   "1000000",   "3",       "4",      "40",
                                            "--rounding", "yen-floor", "--start", "2025-11"};
  for (const char* format : {"csv", "json", "table"}) {
    SCOPED_TRACE(format);
    const RunResult by_month =
        RunCalc(Args(prepaid, {"--prepay", "2027-05:100000", "--format", format}));
    const RunResult by_row = RunCalc(Args(prepaid, {"--prepay", "7:100000", "--format", format}));
    EXPECT_EQ(by_month.status, 0) << by_month.err;
    EXPECT_EQ(by_month.out, by_row.out);
  }
  // Row 7 falls in 2027-05: 868370 x 3 % / 4 = 6512.775 of interest, and
  // the 36 rows that remain of 40 are 9 years from 2025-11 to 2034-08.
  const RunResult table = RunCalc(Args(prepaid, {"--prepay", "2027-05:100000"}));
  EXPECT_NE(table.out.find("\n    7  2027-05      29030.00       6512.00      22518.00     "
                           "745852.00     100000.00\n"),
            std::string::npos)
      << table.out;
  EXPECT_NE(
      table.out.find("\nTerm: 9 years\nLast repayment: 2034-08\nThe schedule ends with "
                     "row 36 of 40.\nTotal repaid with prepayments: 1134845.00\nInterest saved by "
                     "prepayments: 26336.00\n"),
      std::string::npos)
      << table.out;
  const RunResult json = RunCalc(Args(prepaid, {"--format", "json"}));
  EXPECT_EQ(json.out.rfind(R"({"rounding":"yen-floor","start":"2025-11","rows":[)"
                           "\n"
                           R"({"number":1,"month":"2025-11","instalment":)",
                           0),
            0u)
      << json.out;
  EXPECT_NE(json.out.find(R"(,"last_month":"2035-08"})"
                          "\n"),
            std::string::npos)
      << json.out;
}

// --years 35 is COUNT 420 at PER-YEAR 12, in every command that has COUNT;
// the tables say the term back in years and months.
TEST(ScheduleTest, YearsStandForCount) {
  struct Case {
    std::vector<std::string> by_years, by_count;
  };
  const Case cases[] = {
      {{"payment", "30000000", "1.5", "12", "--years", "35"},
       {"payment", "30000000", "1.5", "12", "420"}},
      {{"principal", "91855.33", "1.5", "12", "--years", "35"},
       {"principal", "91855.33", "1.5", "12", "420"}},
      {{"schedule", "30000000", "1.5", "4", "--years", "35", "--rounding", "yen-floor"},
       {"schedule", "30000000", "1.5", "4", "140", "--rounding", "yen-floor"}},
      {{"rate", "30000000", "91855.33", "12", "--years=35", "--json"},
       {"rate", "30000000", "91855.33", "12", "420", "--json"}},
      {{"borrow", "5000000", "3", "12", "--years", "35", "--format", "csv"},
       {"borrow", "5000000", "3", "12", "420", "--format", "csv"}},
  };
  for (const Case& c : cases) {
    const RunResult years = RunCalc(c.by_years);
    SCOPED_TRACE(Describe(c.by_years, years));
    EXPECT_EQ(years.status, 0);
    EXPECT_EQ(years.out, RunCalc(c.by_count).out);
  }
  const RunResult table = RunCalc({"schedule", "30000000", "1.5", "4", "--years", "35"});
  EXPECT_NE(table.out.find("\nTerm: 35 years\n"), std::string::npos) << table.out;
  // A count that is no whole number of months has no term; 399 monthly
  // repayments are 33 years 3 months.
  EXPECT_EQ(RunCalc({"count", "1000", "0", "24", "200"}).out, "5\n200.00\n");
  EXPECT_EQ(RunCalc({"count", "1000", "0", "24", "250"}).out, "4\n250.00\n2 months\n");
  EXPECT_EQ(RunCalc({"count", "399", "0", "12", "1"}).out, "399\n1.00\n33 years 3 months\n");
  if (CanRunIn(Lang::kJapanese)) {
    EXPECT_EQ(RunCalc({"count", "399", "0", "12", "1"}, Lang::kJapanese).out,
              "399\n1.00\n33年3か月\n");
  }
}
// A dated count says the year-month of its last repayment in every form,
// the one the schedule of the same instalment ends in (the count and the
// schedule reach their answers apart); a last repayment after 9999-12, or
// a PER-YEAR that rows cannot be dated at, is refused naming --start.
TEST(ScheduleTest, DatedCountSaysWhenTheLoanEnds) {
  const std::vector<std::string> count = {"count",      "1000000",   "3",       "12",     "50000",
                                          "--rounding", "yen-floor", "--start", "2026-04"};
  EXPECT_EQ(RunCalc(count).out, "21\n27155.00\n1 year 9 months\nLast repayment: 2027-12\n");
  EXPECT_EQ(RunCalc(Args(count, {"--format", "csv"})).out,
            "count,last_instalment,repaid,interest,last_month\r\n"
            "21,27155.00,1027155.00,27155.00,2027-12\r\n");
  EXPECT_EQ(RunCalc(Args(count, {"--json"})).out,
            R"({"count":21,"last_instalment":{"text":"27155.00","value":27155},)"
            R"("repaid":{"text":"1027155.00","value":1027155},)"
            R"("interest":{"text":"27155.00","value":27155},"start":"2026-04",)"
            R"("last_month":"2027-12"})"
            "\n");
  if (CanRunIn(Lang::kJapanese)) {
    EXPECT_EQ(RunCalc(count, Lang::kJapanese).out,
              "21\n27155.00\n1年9か月\n最終回の返済: 2027年12月\n");
  }
  struct Case {
    const char* per_year;
    const char* installment;
    const char* start;
  };
  const Case cases[] = {{"12", "50000", "2026-12"},
                        {"4", "90000", "2025-11"},
                        {"1", "120000", "9990-01"},
                        {"2", "400000", "0001-01"}};
  std::vector<std::vector<std::string>> counts;
  for (const Case& c : cases) {
    counts.push_back({"count", "1000000", "3", c.per_year, c.installment, "--rounding", "yen-floor",
                      "--start", c.start});
  }
  const std::vector<RunResult> answers = RunCalcMany(counts);
  std::vector<std::vector<std::string>> schedules;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    ASSERT_EQ(answers[k].status, 0) << answers[k].err;
    const std::string rows = answers[k].out.substr(0, answers[k].out.find('\n'));
    schedules.push_back({"schedule", "1000000", "3", cases[k].per_year, rows, "--rounding",
                         "yen-floor", "--start", cases[k].start, "--instalment",
                         cases[k].installment});
  }
  const std::vector<RunResult> dated = RunCalcMany(schedules);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string last = dated[k].out.substr(dated[k].out.rfind("Last repayment: "));
    EXPECT_NE(answers[k].out.find(last), std::string::npos) << answers[k].out << dated[k].out;
  }
  const std::vector<RunResult> refused = RunCalcMany(
      {{"count", "100000000", "0", "12", "1", "--rounding", "yen-floor", "--start", "2026-04"},
       {"count", "1000", "3", "7", "100", "--start", "2026-04"}});
  for (const RunResult& r : refused) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("option --start"), std::string::npos) << r.err;
  }
}

// A rate change after the schedule's last row is said in every form, as a
// prepayment there is.
TEST(ScheduleTest, RateChangesNotReachedAreSaid) {
  const std::vector<std::string> plan = {
      "schedule", "1000000",   "3",           "12",    "120",         "--rounding", "yen-floor",
      "--prepay", "10:900000", "--rate-from", "100:5", "--rate-from", "110:6"};
  const std::string table = RunCalc(plan).out;
  EXPECT_NE(table.find("The schedule ends with row 13 of 120.\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\nRate changes not reached: 2, from row 100 on, after the last "
                       "repayment.\n"),
            std::string::npos)
      << table;
  if (CanRunIn(Lang::kJapanese)) {
    const std::string ja = RunCalc(plan, Lang::kJapanese).out;
    EXPECT_NE(ja.find("\n適用されない金利変更: 100 回目以降の 2 件 (最終回の返済より後です)。\n"),
              std::string::npos)
        << ja;
  }
  EXPECT_NE(RunCalc(Args(plan, {"--format", "csv"}))
                .out.find("\r\nnote,rate-changes-not-reached,2,100,,,\r\n"),
            std::string::npos);
  EXPECT_NE(RunCalc(Args(plan, {"--json"}))
                .out.find(R"(,"rate_changes_not_reached":{"count":2,"from_row":100}})"),
            std::string::npos);
  // A change on row 13 re-amortizes the shortened loan over the rows to
  // COUNT: every change is then reached, and nothing is said.
  const std::string reached = RunCalc(Args(plan, {"--rate-from", "13:4"})).out;
  EXPECT_EQ(reached.find("not reached"), std::string::npos) << reached;
}

}  // namespace
}  // namespace tovel::test
