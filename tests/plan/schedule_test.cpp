// The schedule engine against published figures, one convention at a time,
// each source named, and the invariants every integer plan keeps. Where
// sources disagree with each other the comment says so; no rule is tuned to
// a single example.
#include "plan/schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "plan/rounding.h"

namespace tovel::plan {
namespace {

class Collect : public RowSink {
 public:
  bool Row(const ScheduleRow& row) override {
    rows.push_back(row);
    return true;
  }
  std::vector<ScheduleRow> rows;
};

struct PlanRun {
  std::vector<ScheduleRow> rows;
  ScheduleTotals totals{};
  double installment = 0;
};

// A loan typed as the command line takes it, with the calculator's
// instalment. The rate's text must outlive the loan.
Loan LoanOf(const std::string& principal, std::string_view rate, int32_t per_year, int32_t count) {
  Loan loan{};
  loan.principal = ParseDecimalField(principal);
  loan.annual_rate = ParseDecimalField(rate);
  loan.rate_text = rate;
  loan.per_year = per_year;
  loan.count = count;
  loan.installment = ComputeInstallment(loan.principal, loan.annual_rate, per_year, count).amount;
  return loan;
}

// The plan of a loan typed as the command line takes it.
std::optional<PlanRun> RunPlan(const std::string& principal, const std::string& rate,
                               int32_t per_year, int32_t count, PlanOptions options) {
  const Loan loan = LoanOf(principal, rate, per_year, count);
  PlanProblem problem{};
  const std::optional<Schedule> schedule = Schedule::Make(loan, options, problem);
  if (!schedule) {
    ADD_FAILURE() << "no plan, problem " << static_cast<int>(problem);
    return std::nullopt;
  }
  Collect sink;
  PlanRun run;
  run.totals = *schedule->Run(sink);
  run.rows = std::move(sink.rows);
  run.installment = schedule->installment();
  return run;
}

PlanOptions Preset(const char* name) {
  PlanOptions options;
  options.policy = *FindPreset(name);
  return options;
}

// Sums of rows first..last (1-based) of one column.
double Sum(const PlanRun& run, int first, int last, double ScheduleRow::*column) {
  double sum = 0;
  for (int k = first; k <= last; ++k) {
    sum += run.rows[static_cast<std::size_t>(k - 1)].*column;
  }
  return sum;
}

// "cent": the instalment and each interest rounded to the cent, as financial
// calculators amortize. HP 12c User's Guide, section 3 "Amortization": a
// 25-year $250,000 mortgage at 5.25 % needs $1,498.12 a month; the first
// payment is $1,093.75 interest and $404.37 principal, the second $1,091.98
// and $406.14. Over 30 years: $1,380.51; first payment $1,093.75 and
// $286.76, balance $249,713.24. The older edition's $50,000 at 13 1/4 % over
// 25 years: $573.35; $552.08 and $21.27, then $551.85 and $21.50 (a
// truncated interest would give 551.84: the 12c rounds to nearest).
// HP Solve "HP 12C Loan Amortizations", example 1: $180,000 at 7.75 % over
// 30 years; after the first year the balance is $178,420.18, $1,579.82 of
// principal and $13,894.66 of interest paid. TI knowledge base solution
// 11219 (BA II PLUS amortization worksheet): $150,000 at 7 % over 30 years,
// PMT 997.95; after 60 payments BAL 141,197.64, PRN 8,802.36, INT
// 51,074.64. (With the interest left unrounded the balance would be
// 141,197.65: the BA II PLUS rounds each period too.)
TEST(PublishedFiguresTest, CentRoundingAsFinancialCalculators) {
  struct Case {
    const char* source;
    const char* principal;
    const char* rate;
    int32_t count;
    double installment;
    int rows;  // rows summed
    double interest, principal_paid, balance;
  };
  const Case cases[] = {
      {"HP 12c 25y row 1", "250000", "5.25", 300, 1498.12, 1, 1093.75, 404.37, 249595.63},
      {"HP 12c 25y row 2", "250000", "5.25", 300, 1498.12, 2, 1093.75 + 1091.98, 404.37 + 406.14,
       250000 - 404.37 - 406.14},
      {"HP 12c 30y", "250000", "5.25", 360, 1380.51, 1, 1093.75, 286.76, 249713.24},
      {"HP 12c 13.25 %", "50000", "13.25", 300, 573.35, 2, 552.08 + 551.85, 21.27 + 21.50,
       50000 - 21.27 - 21.50},
      {"HP Solve 7.75 %", "180000", "7.75", 360, 1289.54, 12, 13894.66, 1579.82, 178420.18},
      {"TI BA II PLUS", "150000", "7", 360, 997.95, 60, 51074.64, 8802.36, 141197.64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::optional<PlanRun> run = RunPlan(c.principal, c.rate, 12, c.count, Preset("cent"));
    ASSERT_TRUE(run);
    EXPECT_DOUBLE_EQ(run->installment, c.installment);
    EXPECT_NEAR(Sum(*run, 1, c.rows, &ScheduleRow::interest), c.interest, 1e-6);
    EXPECT_NEAR(Sum(*run, 1, c.rows, &ScheduleRow::principal), c.principal_paid, 1e-6);
    EXPECT_NEAR(run->rows[static_cast<std::size_t>(c.rows - 1)].balance, c.balance, 1e-6);
  }
}

// "exact": the calculator's doubles, no rounding at all, as a spreadsheet's
// financial functions work. Microsoft's CUMIPMT function page: a $125,000
// loan at 9 % over 30 years pays -11135.23213 of interest in the second
// year (payments 13 to 24) and -937.5 in the first month.
TEST(PublishedFiguresTest, ExactAsSpreadsheetFunctions) {
  const std::optional<PlanRun> run = RunPlan("125000", "9", 12, 360, Preset("exact"));
  ASSERT_TRUE(run);
  EXPECT_NEAR(Sum(*run, 13, 24, &ScheduleRow::interest), 11135.23213, 5e-6);
  EXPECT_EQ(FormatAmount(run->rows[0].interest), "937.50");
}

// "yen-floor-level": the instalment truncated to the yen and the total
// quoted as instalment x count. ダイヤモンド不動産研究所, 「住宅ローン金利上昇時に
// 負担を減らす奥の手とは?!」 (2024-10-12), 図表1: 5,000万円, 35年元利均等,
// ボーナス返済なし: 金利0.5 % で毎月返済額 12万9792円 (129,792.69 truncated:
// rounding to nearest would give 129,793), 総返済額 約5451万円; 1.5 % で
// 15万3092円, 総返済額 6429万8640円 = 153,092 x 420.
TEST(PublishedFiguresTest, LevelTotalAsQuoted) {
  struct Case {
    const char* rate;
    double installment;
    double total;
  };
  const Case cases[] = {{"0.5", 129792, 54512640}, {"1.5", 153092, 64298640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::optional<PlanRun> run =
        RunPlan("50000000", c.rate, 12, 420, Preset("yen-floor-level"));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->installment, c.installment);
    EXPECT_EQ(run->totals.repaid, c.total);
    EXPECT_EQ(run->rows.size(), 420u);
    for (const ScheduleRow& row : run->rows) {
      ASSERT_EQ(row.installment, c.installment) << "row " << row.number;
    }
    // What the level instalments leave (or overpay) stays visible.
    EXPECT_EQ(run->totals.last_balance, run->rows.back().balance);
  }
}

// Bonus repayments. OCN 不動産 「ボーナス払い」: 借入額3000万円, 金利2.0 %, 35年,
// 元利均等: the monthly instalment and the bonus part of the bonus-month
// instalment for each bonus share. (Its totals, e.g. 4173万9108円 without a
// bonus, are the unrounded instalment times 420, truncated: neither the
// last-row adjustment nor the truncated instalment times 420; they are not
// compared.) エネがえる FAQ 「支払シミュレーションの計算式」: a bonus addition of
// 10,000 yen twice a year over 10 years at 2 % on 2,000,000 yen repays
// 180,455.53 yen; the monthly instalment is 16,742 yen.
TEST(PublishedFiguresTest, BonusRepayments) {
  struct Case {
    int share;
    double monthly;
    double bonus;
  };
  const Case cases[] = {{10, 89440, 59798},
                        {20, 79503, 119596},
                        {30, 69565, 179395},
                        {40, 59627, 239193},
                        {50, 49689, 298992}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    PlanOptions options = Preset("yen-floor");
    options.bonus = Bonus{};
    options.bonus->share_percent = c.share;
    const std::optional<PlanRun> run = RunPlan("30000000", "2.0", 12, 420, options);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->rows[0].installment, c.monthly);
    EXPECT_FALSE(run->rows[0].bonus);
    ASSERT_TRUE(run->rows[5].bonus);
    EXPECT_EQ(run->rows[5].bonus_installment, c.bonus);
    EXPECT_EQ(run->rows[5].installment - run->rows[5].bonus_installment, c.monthly);
    EXPECT_EQ(run->totals.principal, 30000000);
    EXPECT_EQ(run->rows.back().balance, 0);
  }

  PlanOptions options = Preset("yen-floor");
  options.bonus = Bonus{};
  options.bonus->installment = 10000;
  const std::optional<PlanRun> run = RunPlan("2000000", "2", 12, 120, options);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->rows[0].installment, 16742);
  EXPECT_EQ(run->rows[5].bonus_installment, 10000);
  // The bonus part, truncated to the yen: 180,455 of the 2,000,000.
  EXPECT_EQ(Sum(*run, 1, 120, &ScheduleRow::bonus_principal), 180455);
}

// Prepayments. The loan of the question that asked for them: 2,000万円 at
// 3.0 % over 35 years, 76,970 a month; 100万円 prepaid after 10 years
// shortens the term to 32 years 10 months (394 repayments) or lowers the
// instalment to "about 72,217". Both fit a lump sum paid with the 121st
// instalment (the first of the eleventh year): 394 repayments, and
// 72,217.27 in unrounded arithmetic over the 299 months left (72,216 here,
// whose balance was truncated each month). Paid with the 120th instalment
// the term is 394 repayments too, but the instalment 72,227: the source
// does not say which, and its "about" covers the rounding.
TEST(PublishedFiguresTest, PrepaymentShortensTheTermOrLowersTheInstalment) {
  PlanOptions shorten = Preset("yen-floor");
  shorten.prepayments = {{121, 1000000, PrepayEffect::kShortenTerm}};
  const std::optional<PlanRun> a = RunPlan("20000000", "3.0", 12, 420, shorten);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->installment, 76970);
  EXPECT_EQ(a->rows.size(), 394u);
  EXPECT_EQ(a->rows[120].prepayment, 1000000);
  EXPECT_EQ(a->totals.prepaid, 1000000);
  EXPECT_EQ(a->totals.principal + a->totals.prepaid, 20000000);
  EXPECT_GT(a->totals.interest_saved, 0);

  PlanOptions reduce = Preset("yen-floor");
  reduce.prepayments = {{121, 1000000, PrepayEffect::kLowerInstallment}};
  const std::optional<PlanRun> b = RunPlan("20000000", "3.0", 12, 420, reduce);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rows.size(), 420u);
  EXPECT_NEAR(b->rows[121].installment, 72217, 1.5);
  // The new instalment is the calculator's for the balance and months left.
  const double left = b->rows[120].balance;
  EXPECT_EQ(b->rows[121].installment, std::floor(ComputeInstallment(left, 3.0, 12, 299).amount));
  // Lowering the instalment saves less interest than shortening the term.
  EXPECT_LT(b->totals.interest_saved, a->totals.interest_saved);
  EXPECT_EQ(b->totals.interest_saved + b->totals.interest,
            RunPlan("20000000", "3.0", 12, 420, Preset("yen-floor"))->totals.interest);
}

// Equal-principal repayment, as Japanese lenders state it: the principal
// part PRINCIPAL / COUNT truncated to the yen, the interest on the balance
// truncated, the last row clearing the balance. ローン計算ドットコム's
// 元金均等 mode is not among the stored pages, so this checks the rule on
// its own terms: every row but the last repays the same part, and the
// interest falls by part x rate each month, within a yen.
TEST(EqualPrincipalTest, EqualPartsAndFallingInterest) {
  PlanOptions options = Preset("yen-floor");
  options.method = Method::kEqualPrincipal;
  const std::optional<PlanRun> run = RunPlan("30000000", "1.5", 12, 420, options);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->rows.size(), 420u);
  EXPECT_EQ(run->rows[0].principal, 71428);  // 30,000,000 / 420 = 71,428.57
  EXPECT_EQ(run->rows[0].interest, 37500);
  EXPECT_EQ(run->rows[0].installment, 108928);
  for (std::size_t k = 0; k + 1 < run->rows.size(); ++k) {
    ASSERT_EQ(run->rows[k].principal, 71428) << k;
    const double fall = run->rows[k].interest - run->rows[k + 1].interest;
    ASSERT_NEAR(fall, 71428 * 0.015 / 12, 1.0) << k;
  }
  EXPECT_EQ(run->rows.back().principal, 30000000 - 419 * 71428);
  EXPECT_EQ(run->totals.principal, 30000000);
}

// The interest on a balance of `cents` hundredths at the rate written in
// decimal, per month, rounded to a multiple of `unit` hundredths: the rate's
// digits as an integer and a power of ten, in plain 64-bit arithmetic
// (balances and rates here keep the product far below 2^63).
long long DecimalInterest(long long cents, const std::string& rate, long long unit,
                          RoundMode mode) {
  long long digits = 0;
  long long scale = 1;
  bool after_point = false;
  for (char c : rate) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    digits = digits * 10 + (c - '0');
    if (after_point) {
      scale *= 10;
    }
  }
  // cents * digits / (scale * 100 * 12) in units of `unit` hundredths.
  const long long numerator = cents * digits;
  const long long denominator = scale * 100 * 12 * unit;
  long long q = numerator / denominator;
  const long long r = numerator % denominator;
  if (mode == RoundMode::kCeiling && r != 0) {
    ++q;
  } else if (mode == RoundMode::kNearest && 2 * r >= denominator) {
    ++q;
  }
  return q * unit;
}

// Every integer plan, whatever its options: each row's instalment is its
// interest plus its principal part (bonus part included), the balance falls
// by the principal part and the prepayment, the interest is the balance
// times the decimal rate rounded as stated (checked on rows without a bonus
// part, by DecimalInterest), the totals are the column sums, and a plan that
// clears ends at zero.
TEST(IntegerPlanTest, RowsAddUpUnderEveryOption) {
  std::mt19937_64 rng(7);
  const auto pick = [&](uint64_t n) { return static_cast<int64_t>(rng() % n); };
  const char* const presets[] = {"yen-floor", "yen-floor-level", "cent"};
  const char* const rates[] = {"0", "0.5", "1.475", "2.375", "3", "14.6", "0.001"};
  for (int i = 0; i < 300; ++i) {
    PlanOptions options = Preset(presets[pick(3)]);
    const std::string rate = rates[pick(7)];
    const int32_t count = static_cast<int32_t>(1 + pick(pick(2) ? 30 : 420));
    const std::string principal = std::to_string(1000 + pick(100000000));
    switch (pick(4)) {
      case 0:
        options.method = Method::kEqualPrincipal;
        break;
      case 1:
        options.bonus = Bonus{};
        options.bonus->share_percent = static_cast<double>(1 + pick(50));
        break;
      case 2:
        options.prepayments = {
            {static_cast<int32_t>(1 + pick(static_cast<uint64_t>(count))),
             static_cast<double>(pick(10000000)),
             pick(2) ? PrepayEffect::kShortenTerm : PrepayEffect::kLowerInstallment}};
        break;
      default:
        break;
    }
    SCOPED_TRACE(principal + " " + rate + " " + std::to_string(count));
    const Loan loan = LoanOf(principal, rate, 12, count);
    PlanProblem problem{};
    const std::optional<Schedule> schedule = Schedule::Make(loan, options, problem);
    if (!schedule) {
      continue;  // e.g. a bonus with no bonus row in a short loan
    }
    Collect sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    // In hundredths: cents are not exact in binary.
    const auto cents = [](double v) { return std::llround(v * 100); };
    long long balance = cents(loan.principal);
    long long repaid = 0;
    long long interest = 0;
    const long long interest_unit = options.policy.interest.unit;
    for (const ScheduleRow& row : sink.rows) {
      if (!options.bonus) {
        ASSERT_EQ(cents(row.interest),
                  DecimalInterest(balance, rate, interest_unit, options.policy.interest.mode))
            << row.number;
      }
      ASSERT_EQ(cents(row.installment), cents(row.interest) + cents(row.principal)) << row.number;
      ASSERT_EQ(cents(row.balance), balance - cents(row.principal) - cents(row.prepayment))
          << row.number;
      ASSERT_GE(row.interest, 0);
      balance = cents(row.balance);
      repaid += cents(row.installment);
      interest += cents(row.interest);
    }
    EXPECT_EQ(cents(totals.repaid), repaid);
    EXPECT_EQ(cents(totals.interest), interest);
    EXPECT_EQ(static_cast<std::size_t>(totals.rows), sink.rows.size());
    if (options.policy.last == LastRepayment::kClears || options.method != Method::kLevel) {
      EXPECT_EQ(balance, 0);
    }
  }
}

// The exact preset keeps the calculator's own schedule: COUNT rows, each
// instalment but the last the calculator's, in doubles.
TEST(ExactPlanTest, CalculatorsInstalmentToTheLastRow) {
  const std::optional<PlanRun> run = RunPlan("100", "6", 12, 12, Preset("exact"));
  ASSERT_TRUE(run);
  ASSERT_EQ(run->rows.size(), 12u);
  const double a = ComputeInstallment(100, 6, 12, 12).amount;
  for (std::size_t k = 0; k + 1 < run->rows.size(); ++k) {
    EXPECT_EQ(run->rows[k].installment, a);
  }
  EXPECT_EQ(run->rows.back().balance, 0.0);
}

TEST(PlanProblemTest, RefusedPlans) {
  struct Case {
    const char* what;
    const char* principal;
    const char* rate;
    int32_t per_year;
    int32_t count;
    const char* preset;
    PlanProblem problem;
  };
  const Case cases[] = {
      {"fraction of a yen", "100.5", "1", 12, 12, "yen-floor", PlanProblem::kPrincipalNotWhole},
      {"fraction of a cent", "100.005", "1", 12, 12, "cent", PlanProblem::kPrincipalNotWhole},
      {"negative rate", "100", "-1", 12, 12, "yen-floor", PlanProblem::kRateNegative},
      {"rate too precise", "100", "1.00000000000000000001", 12, 12, "yen-floor",
       PlanProblem::kRateTooPrecise},
      {"no finite instalment", "100", "12", 12, 100000, "exact", PlanProblem::kNotFinite},
      {"truncation below interest", "300000000", "1.0", 12, 50000, "yen-floor",
       PlanProblem::kInterestNotCovered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Loan loan = LoanOf(c.principal, c.rate, c.per_year, c.count);
    PlanProblem problem{};
    EXPECT_FALSE(Schedule::Make(loan, Preset(c.preset), problem).has_value());
    EXPECT_EQ(problem, c.problem);
  }
  // Bonus repayments need monthly repayments, and rounded interest.
  Loan loan{1000000, 1, "1", 4, 40, ComputeInstallment(1000000, 1, 4, 40).amount};
  PlanOptions options = Preset("yen-floor");
  options.bonus = Bonus{};
  options.bonus->share_percent = 20;
  PlanProblem problem{};
  EXPECT_FALSE(Schedule::Make(loan, options, problem));
  EXPECT_EQ(problem, PlanProblem::kBonusNeedsMonthly);
  loan.per_year = 12;
  options.policy = *FindPreset("exact");
  EXPECT_FALSE(Schedule::Make(loan, options, problem));
  EXPECT_EQ(problem, PlanProblem::kNeedsRoundedInterest);
}

// Bonus rows by calendar month: row 1 in first_month, the months wrapping
// at December; without months every sixth row.
TEST(BonusRowTest, MonthsAndEverySixthRow) {
  Bonus july_december;
  july_december.first_month = 4;
  july_december.months[0] = 7;
  july_december.months[1] = 12;
  std::vector<int32_t> rows;
  for (int32_t row = 1; row <= 24; ++row) {
    if (internal::IsBonusRow(july_december, row)) {
      rows.push_back(row);
    }
  }
  EXPECT_EQ(rows, (std::vector<int32_t>{4, 9, 16, 21}));
  rows.clear();
  for (int32_t row = 1; row <= 24; ++row) {
    if (internal::IsBonusRow(Bonus{}, row)) {
      rows.push_back(row);
    }
  }
  EXPECT_EQ(rows, (std::vector<int32_t>{6, 12, 18, 24}));
}

}  // namespace
}  // namespace tovel::plan
