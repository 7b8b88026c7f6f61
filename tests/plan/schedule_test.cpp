// The schedule engine against published figures, one convention at a time,
// each source named, and the invariants every integer plan keeps. Where
// sources disagree with each other the comment says so; no rule is tuned to
// a single example.
#include "plan/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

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
    const char* count;
    double installment;
    int rows;  // rows summed
    double interest, principal_paid, balance;
  };
  const Case cases[] = {
      {"HP 12c 25y row 1", "250000", "5.25", "300", 1498.12, 1, 1093.75, 404.37, 249595.63},
      {"HP 12c 25y row 2", "250000", "5.25", "300", 1498.12, 2, 1093.75 + 1091.98, 404.37 + 406.14,
       250000 - 404.37 - 406.14},
      {"HP 12c 30y", "250000", "5.25", "360", 1380.51, 1, 1093.75, 286.76, 249713.24},
      {"HP 12c 13.25 %", "50000", "13.25", "300", 573.35, 2, 552.08 + 551.85, 21.27 + 21.50,
       50000 - 21.27 - 21.50},
      {"HP Solve 7.75 %", "180000", "7.75", "360", 1289.54, 12, 13894.66, 1579.82, 178420.18},
      {"TI BA II PLUS", "150000", "7", "360", 997.95, 60, 51074.64, 8802.36, 141197.64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::optional<PlanRun> run = RunPlan(MonthlyPlan(c.principal, c.rate, c.count, "cent"));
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
  const std::optional<PlanRun> run = RunPlan(MonthlyPlan("125000", "9", "360", "exact"));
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
        RunPlan(MonthlyPlan("50000000", c.rate, "420", "yen-floor-level"));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->installment, c.installment);
    EXPECT_EQ(run->totals.repaid, c.total);
    EXPECT_EQ(run->rows.size(), 420u);
    for (const ScheduleRow& row : run->rows) {
      ASSERT_EQ(row.installment, c.installment) << "row " << row.number;
    }
    // What the level instalments leave (or overpay) stays visible, and the
    // interest is also given as lenders quote it, the total less the
    // principal (14,298,640 at 1.5 %; the interest column sums to 149 less).
    EXPECT_EQ(run->totals.last_balance, run->rows.back().balance);
    EXPECT_EQ(run->totals.repaid_less_principal, c.total - 50000000);
    EXPECT_EQ(run->totals.repaid_less_principal, run->totals.interest - run->totals.last_balance);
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
    const char* share;
    double monthly;
    double bonus;
  };
  const Case cases[] = {{"10", 89440, 59798},
                        {"20", 79503, 119596},
                        {"30", 69565, 179395},
                        {"40", 59627, 239193},
                        {"50", 49689, 298992}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    Plan plan = MonthlyPlan("30000000", "2.0", "420", "yen-floor");
    plan.bonus = Bonus{BonusBasis::kShare, c.share};
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->rows[0].installment, c.monthly);
    EXPECT_FALSE(run->rows[0].bonus);
    ASSERT_TRUE(run->rows[5].bonus);
    EXPECT_EQ(run->rows[5].bonus_installment, c.bonus);
    EXPECT_EQ(run->rows[5].installment - run->rows[5].bonus_installment, c.monthly);
    EXPECT_EQ(run->totals.principal, 30000000);
    EXPECT_EQ(run->rows.back().balance, 0);
  }

  Plan plan = MonthlyPlan("2000000", "2", "120", "yen-floor");
  plan.bonus = Bonus{BonusBasis::kInstallment, "10000"};
  const std::optional<PlanRun> run = RunPlan(plan);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->rows[0].installment, 16742);
  EXPECT_EQ(run->rows[5].bonus_installment, 10000);
  // The bonus part, truncated to the yen: 180,455 of the 2,000,000.
  EXPECT_EQ(Sum(*run, 1, 120, &ScheduleRow::bonus_principal), 180455);
}

// The presets that round otherwise than down, each with the published
// figures it reproduces and the others do not.
// yen-ceiling: 白馬 「6.ボーナス併用・返済期間」
// (https://hakuba-tokorozawa.com/loan/num06): 3,000万円 at 2 %, the monthly
// instalment over 35, 30, 25 and 20 years (99,379 / 110,886 / 127,157 /
// 151,766; the last is 151,765.0005 exactly, so not half up), and over 35
// years with a bonus share of 10-50 % the monthly and the bonus instalment
// (89,441 / 59,799 ... 49,690 / 298,993; truncated they would be 89,440 /
// 59,798, as OCN prints them above).
// yen-nearest: イオン銀行 FAQ (https://faq.aeonbank.co.jp/16112): a balance of
// 12,158,815 yen over the 205 rows left at 0.870 % pays 63,849 (interest
// 8,815), at 0.970 % 64,385 (9,828), and 100,000 less at 0.970 % 63,856
// (9,748): 63,855.52 and 9,747.54 rounded half up, where floor gives 63,855
// and 9,747, and ceiling 63,850 and 8,816 for the first.
TEST(PublishedFiguresTest, CeilingAndHalfUpPresets) {
  struct Case {
    const char* preset;
    const char* principal;
    const char* rate;
    const char* count;
    const char* share;  // empty: no bonus
    double installment, interest, bonus;
  };
  const Case cases[] = {
      {"yen-ceiling", "30000000", "2", "420", "", 99379, 50000, 0},
      {"yen-ceiling", "30000000", "2", "360", "", 110886, 50000, 0},
      {"yen-ceiling", "30000000", "2", "300", "", 127157, 50000, 0},
      {"yen-ceiling", "30000000", "2", "240", "", 151766, 50000, 0},
      {"yen-ceiling", "30000000", "2", "420", "10", 89441, 45000, 59799},
      {"yen-ceiling", "30000000", "2", "420", "20", 79504, 40000, 119597},
      {"yen-ceiling", "30000000", "2", "420", "30", 69566, 35000, 179396},
      {"yen-ceiling", "30000000", "2", "420", "40", 59628, 30000, 239194},
      {"yen-ceiling", "30000000", "2", "420", "50", 49690, 25000, 298993},
      {"yen-nearest", "12158815", "0.870", "205", "", 63849, 8815, 0},
      {"yen-nearest", "12158815", "0.970", "205", "", 64385, 9828, 0},
      {"yen-nearest", "12058815", "0.970", "205", "", 63856, 9748, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + " " + c.principal + " " + c.rate + " " + c.count + " " +
                 c.share);
    Plan plan = MonthlyPlan(c.principal, c.rate, c.count, c.preset);
    if (*c.share != 0) {
      plan.bonus = Bonus{BonusBasis::kShare, c.share};
    }
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->rows[0].installment, c.installment);
    EXPECT_EQ(run->rows[0].interest, c.interest);
    if (*c.share != 0) {
      ASSERT_TRUE(run->rows[5].bonus);
      EXPECT_EQ(run->rows[5].bonus_installment, c.bonus);
    }
    EXPECT_EQ(run->totals.principal, std::stod(c.principal));
    EXPECT_EQ(run->rows.back().balance, 0);
  }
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
  Plan shorten = MonthlyPlan("20000000", "3.0", "420", "yen-floor");
  shorten.prepayments = {{121, "1000000", PrepayEffect::kShortenTerm}};
  const std::optional<PlanRun> a = RunPlan(shorten);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->installment, 76970);
  EXPECT_EQ(a->rows.size(), 394u);
  EXPECT_EQ(a->rows[120].prepayment, 1000000);
  EXPECT_EQ(a->totals.prepaid, 1000000);
  EXPECT_EQ(a->totals.principal + a->totals.prepaid, 20000000);
  EXPECT_GT(a->totals.interest_saved, 0);

  Plan reduce = MonthlyPlan("20000000", "3.0", "420", "yen-floor");
  reduce.prepayments = {{121, "1000000", PrepayEffect::kLowerInstallment}};
  const std::optional<PlanRun> b = RunPlan(reduce);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rows.size(), 420u);
  EXPECT_NEAR(b->rows[121].installment, 72217, 1.5);
  // The new instalment is the calculator's for the balance and months left.
  const double left = b->rows[120].balance;
  EXPECT_EQ(b->rows[121].installment, std::floor(ComputeInstallment(left, 3.0, 12, 299).amount));
  // Lowering the instalment saves less interest than shortening the term.
  EXPECT_LT(b->totals.interest_saved, a->totals.interest_saved);
  EXPECT_EQ(b->totals.interest_saved + b->totals.interest,
            RunPlan(MonthlyPlan("20000000", "3.0", "420", "yen-floor"))->totals.interest);
}

// Equal-principal repayment, as Japanese lenders state it: the principal
// part PRINCIPAL / COUNT truncated to the yen, the interest on the balance
// truncated, the last row clearing the balance. ローン計算ドットコム's
// 元金均等 mode is not among the stored pages, so this checks the rule on
// its own terms: every row but the last repays the same part, and the
// interest falls by part x rate each month, within a yen.
TEST(EqualPrincipalTest, EqualPartsAndFallingInterest) {
  Plan plan = MonthlyPlan("30000000", "1.5", "420", "yen-floor");
  plan.method = Method::kEqualPrincipal;
  const std::optional<PlanRun> run = RunPlan(plan);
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

// A decimal text of the forms generated below in hundredths: "12.5" is 1250.
long long Hundredths(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    return std::stoll(text) * 100;
  }
  std::string fraction = text.substr(point + 1);
  fraction.resize(2, '0');
  return std::stoll(text.substr(0, point)) * 100 + std::stoll(fraction);
}

// Every integer plan, whatever its options: each row's instalment is its
// interest plus its principal part (bonus part included), the balance falls
// by the principal part and the prepayments, each prepayment the amount
// written, truncated to the integers' unit and at most the balance; the
// interest is the balance times the decimal rate rounded as stated
// (checked on rows without a bonus part, by DecimalInterest); the totals
// are the column sums, the principal parts and prepayments add up to the
// principal as written, and the interest saved is the difference from the
// same plan without prepayments. Every amount is the double nearest to its
// whole number of hundredths, as JSON writes it. A bonus part is paid on
// bonus rows only; after a lowered instalment the balance keeps falling.
// Principals and amounts of two decimals are drawn under the cent policy,
// about half of them below their decimal in binary.
TEST(IntegerPlanTest, RowsAddUpUnderEveryOption) {
  std::mt19937_64 rng(7);
  const auto pick = [&](uint64_t n) { return static_cast<int64_t>(rng() % n); };
  const auto two_decimals = [&](int64_t whole) {
    return std::to_string(whole) + "." + std::to_string(pick(10)) + std::to_string(pick(10));
  };
  const char* const presets[] = {"yen-floor", "yen-floor-level", "cent"};
  const char* const rates[] = {"0", "0.5", "1.475", "2.375", "3", "14.6", "0.001"};
  for (int i = 0; i < 400; ++i) {
    const char* const preset = presets[pick(3)];
    const bool cents = std::string(preset) == "cent";
    const std::string rate = rates[pick(7)];
    const int32_t count = static_cast<int32_t>(2 + pick(pick(2) ? 30 : 420));
    const std::string count_text = std::to_string(count);
    const std::string principal =
        cents ? two_decimals(1000 + pick(1000000)) : std::to_string(1000 + pick(100000000));
    Plan plan;
    plan.loan = {principal, rate, "12", count_text};
    plan.policy = *FindPreset(preset);
    std::vector<std::string> amounts;  // the prepayments' texts
    std::string share;
    switch (pick(4)) {
      case 0:
        plan.method = Method::kEqualPrincipal;
        break;
      case 1:
        share = pick(2) ? std::to_string(1 + pick(50)) : two_decimals(1 + pick(59));
        plan.bonus = Bonus{BonusBasis::kShare, share};
        break;
      case 2: {
        const int64_t n = 1 + pick(3);
        amounts.reserve(static_cast<std::size_t>(n));
        for (int64_t k = 0; k < n; ++k) {
          amounts.push_back(pick(8) == 0 ? "5e18" : two_decimals(1 + pick(3000000)));
          plan.prepayments.push_back(
              {static_cast<int32_t>(1 + pick(static_cast<uint64_t>(count - 1))), amounts.back(),
               pick(2) ? PrepayEffect::kShortenTerm : PrepayEffect::kLowerInstallment});
        }
        break;
      }
      default:
        break;
    }
    SCOPED_TRACE(principal + " " + rate + " " + count_text + " " + preset + " share " + share);
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    if (!schedule) {
      // A bonus with no bonus row in a short loan, or a lump sum below a
      // whole unit.
      ASSERT_TRUE(refusal.problem == PlanProblem::kBonusNoRows ||
                  refusal.problem == PlanProblem::kPrepaymentBelowUnit)
          << ProblemName(refusal.problem);
      continue;
    }
    Collect sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    // In hundredths: cents are not exact in binary.
    const auto cents_of = [](double v) {
      const long long c = std::llround(v * 100);
      EXPECT_EQ(v, static_cast<double>(c) / 100) << "not the double of its cents: " << v;
      return c;
    };
    const long long minor = plan.policy.minor_unit();
    long long balance = Hundredths(principal);
    long long repaid = 0;
    long long interest = 0;
    long long prepaid = 0;
    bool lowered = false;
    std::vector<Prepayment> pending = plan.prepayments;
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Prepayment& a, const Prepayment& b) { return a.row < b.row; });
    std::size_t next = 0;
    int32_t unpaid = 0;
    const long long interest_unit = plan.policy.interest.unit;
    for (const ScheduleRow& row : sink.rows) {
      if (!plan.bonus) {
        ASSERT_EQ(cents_of(row.interest),
                  DecimalInterest(balance, rate, interest_unit, plan.policy.interest.mode))
            << row.number;
      }
      ASSERT_TRUE(!row.bonus || internal::IsBonusRow(*plan.bonus, row.number)) << row.number;
      ASSERT_EQ(cents_of(row.installment), cents_of(row.interest) + cents_of(row.principal))
          << row.number;
      long long left = balance - cents_of(row.principal);
      long long lump = 0;
      for (; next < pending.size() && pending[next].row == row.number; ++next) {
        const long long written = pending[next].amount == std::string_view("5e18")
                                      ? left
                                      : Hundredths(std::string(pending[next].amount));
        const long long paid = std::min(written / minor * minor, left);
        unpaid += left == 0 ? 1 : 0;
        lump += paid;
        left -= paid;
        lowered = lowered || pending[next].effect == PrepayEffect::kLowerInstallment;
      }
      ASSERT_EQ(cents_of(row.prepayment), lump) << row.number;
      ASSERT_EQ(cents_of(row.balance), left) << row.number;
      if (lowered && plan.method == Method::kLevel && row.number < count && left > 0) {
        ASSERT_GT(row.installment, row.interest) << "the balance stops falling at " << row.number;
      }
      ASSERT_GE(row.interest, 0);
      balance = left;
      repaid += cents_of(row.installment);
      interest += cents_of(row.interest);
      prepaid += lump;
    }
    EXPECT_EQ(cents_of(totals.repaid), repaid);
    EXPECT_EQ(cents_of(totals.interest), interest);
    EXPECT_EQ(cents_of(totals.prepaid), prepaid);
    EXPECT_EQ(static_cast<std::size_t>(totals.rows), sink.rows.size());
    // Those that found the balance repaid, and those after the last row.
    EXPECT_EQ(totals.unpaid_prepayments, unpaid + static_cast<int32_t>(pending.size() - next));
    if (plan.policy.last == LastRepayment::kClears || plan.method != Method::kLevel) {
      EXPECT_EQ(balance, 0);
      EXPECT_EQ(cents_of(totals.principal) + prepaid, Hundredths(principal));
    }
    if (!plan.prepayments.empty()) {
      Plan without = plan;
      without.prepayments.clear();
      const std::optional<PlanRun> base = RunPlan(without);
      ASSERT_TRUE(base);
      EXPECT_EQ(cents_of(totals.interest_saved),
                cents_of(base->totals.interest) - cents_of(totals.interest));
      EXPECT_EQ(totals.prepayments_cost_interest, totals.interest_saved < 0);
      // Paid in all, lump sums included: the plan without them less the
      // interest they save, where both repay the whole principal.
      if (plan.policy.last == LastRepayment::kClears || plan.method != Method::kLevel) {
        EXPECT_EQ(cents_of(totals.repaid_with_prepayments),
                  cents_of(base->totals.repaid) - cents_of(totals.interest_saved));
      }
    }
  }
}

// The exact preset keeps the calculator's own schedule: COUNT rows, each
// instalment but the last the calculator's, in doubles.
TEST(ExactPlanTest, CalculatorsInstalmentToTheLastRow) {
  const std::optional<PlanRun> run = RunPlan(MonthlyPlan("100", "6", "12", "exact"));
  ASSERT_TRUE(run);
  ASSERT_EQ(run->rows.size(), 12u);
  const double a = ComputeInstallment(100, 6, 12, 12).amount;
  for (std::size_t k = 0; k + 1 < run->rows.size(); ++k) {
    EXPECT_EQ(run->rows[k].installment, a);
  }
  EXPECT_EQ(run->rows.back().balance, 0.0);
}

// Amounts stated in decimal are the amounts written, worked out by hand in
// exact decimal arithmetic: 8.53 is 853 hundredths (its double lies below),
// its one row 853 x 1 % / 12 = 0.71 of a hundredth of interest, rounded to 1
// cent, and the calculator's 8.5371 rounded to 8.54; a lump sum of 1000.53
// leaves 100,000 - 8,295.21 - 1,000.53 = 90,704.26; 1 % of 29.00 is 0.29,
// 55.36 % of 25.00 is 13.84; 10,041 / 120 = 83.675, half a cent going up.
TEST(ExactAmountsTest, AmountsAsWritten) {
  const std::optional<PlanRun> small = RunPlan(MonthlyPlan("8.53", "1", "1", "cent"));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->rows[0].principal, 8.53);
  EXPECT_EQ(small->rows[0].interest, 0.01);
  EXPECT_EQ(small->rows[0].installment, 8.54);

  Plan lump = MonthlyPlan("100000", "1", "12", "cent");
  lump.prepayments = {{1, "1000.53"}};
  const std::optional<PlanRun> prepaid = RunPlan(lump);
  ASSERT_TRUE(prepaid);
  EXPECT_EQ(prepaid->rows[0].prepayment, 1000.53);
  EXPECT_EQ(prepaid->rows[0].balance, 90704.26);

  struct Share {
    const char* principal;
    const char* count;
    const char* percent;
    double part;
  };
  for (const Share& c : {Share{"29", "6", "1", 0.29}, Share{"25", "12", "55.36", 13.84}}) {
    SCOPED_TRACE(c.percent);
    Plan plan = MonthlyPlan(c.principal, "0", c.count, "cent");
    plan.bonus = Bonus{BonusBasis::kShare, c.percent};
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    EXPECT_EQ(std::llround(Sum(*run, 1, run->totals.rows, &ScheduleRow::bonus_principal) * 100),
              std::llround(c.part * 100));
  }

  Plan equal = MonthlyPlan("10041", "10.294", "120", "cent");
  equal.method = Method::kEqualPrincipal;
  const std::optional<PlanRun> parts = RunPlan(equal);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->rows[0].principal, 83.68);
  EXPECT_EQ(parts->installment, 83.68);
}

// The bonus part is repaid on its bonus rows, whenever the monthly part
// ends. All of 1,000,000 yen as a bonus part over 13 months at 3 %: two
// bonus rows at 1.5 % a half-year, the calculator's instalment for them
// 1,000,000 x 1.015^2 x 0.015 / (1.015^2 - 1) = 511,277.9 truncated; row 6
// pays 15,000 of interest, row 12 the 503,723 left with 7,555 (503,723 x
// 1.5 %, truncated), and no other row pays anything. A monthly part that
// ends on row 418 leaves the bonus part to its last bonus row, 420, with
// half a year's interest on what row 414 left.
TEST(BonusTest, ThePartStaysOnItsRows) {
  Plan all = MonthlyPlan("1000000", "3", "13", "yen-floor");
  all.bonus = Bonus{BonusBasis::kShare, "100"};
  const std::optional<PlanRun> run = RunPlan(all);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->rows.size(), 12u);
  for (const ScheduleRow& row : run->rows) {
    if (row.number != 6 && row.number != 12) {
      EXPECT_EQ(row.installment, 0) << row.number;
    }
  }
  EXPECT_EQ(run->rows[5].installment, 511277);
  EXPECT_EQ(run->rows[5].interest, 15000);
  EXPECT_EQ(run->rows[11].principal, 503723);
  EXPECT_EQ(run->rows[11].interest, 7555);
  EXPECT_EQ(run->totals.principal, 1000000);

  Plan share = MonthlyPlan("131456", "10.925", "420", "yen-floor");
  share.bonus = Bonus{BonusBasis::kShare, "35.7"};
  const std::optional<PlanRun> late = RunPlan(share);
  ASSERT_TRUE(late);
  ASSERT_EQ(late->rows.size(), 420u);
  const ScheduleRow& last = late->rows.back();
  EXPECT_TRUE(last.bonus);
  EXPECT_FALSE(late->rows[417].bonus);
  // 131,456 x 35.7 % = 46,929.79: the bonus part, truncated.
  EXPECT_EQ(Sum(*late, 1, 420, &ScheduleRow::bonus_principal), 46929);
  // Half a year at 10.925 %: the monthly interest of DecimalInterest at six
  // times the rate.
  EXPECT_EQ(
      std::llround(last.bonus_interest * 100),
      DecimalInterest(std::llround(last.bonus_principal * 100), "65.55", 100, RoundMode::kFloor));
}

// Lowering the instalment keeps it above the interest then due, also when
// the instalment before equalled the interest (378,915 at 3 % a year over
// 564 years truncates to 11,367, the first year's interest): it becomes the
// interest plus one yen, and the balance falls from there.
TEST(PrepaymentTest, LoweringKeepsTheBalanceFalling) {
  Plan plan = MonthlyPlan("378915", "3", "564", "yen-floor-level");
  plan.loan.per_year = "1";
  plan.prepayments = {{49, "1", PrepayEffect::kLowerInstallment}};
  const std::optional<PlanRun> run = RunPlan(plan);
  ASSERT_TRUE(run);
  for (std::size_t k = 49; k + 1 < run->rows.size(); ++k) {
    ASSERT_GT(run->rows[k].installment, run->rows[k].interest) << run->rows[k].number;
    ASSERT_LT(run->rows[k].balance, run->rows[k - 1].balance) << run->rows[k].number;
  }
  EXPECT_EQ(run->rows[49].installment, run->rows[49].interest + 1);
}

// A lump sum beyond what the integers hold clears the balance, as one above
// the balance does; lump sums on rows the schedule no longer reaches are
// not paid, and say so; and where the lowered instalment's truncation loses
// more than a small lump sum saves (2 yen off 2,539,797 at 11.8 % with row
// 201), the saving is negative: 9,158 yen more interest, as the program was
// seen to print.
TEST(PrepaymentTest, BeyondTheIntegersUnpaidAndCostly) {
  Plan huge = MonthlyPlan("1000000", "1", "24", "yen-floor");
  huge.prepayments = {{12, "5e18"}};
  const std::optional<PlanRun> cleared = RunPlan(huge);
  ASSERT_TRUE(cleared);
  ASSERT_EQ(cleared->rows.size(), 12u);
  EXPECT_EQ(cleared->rows[11].balance, 0);
  EXPECT_EQ(cleared->totals.principal + cleared->totals.prepaid, 1000000);
  EXPECT_GT(cleared->totals.interest_saved, 0);

  // 1,000,000 with row 121 ends the schedule at 394.
  Plan late = MonthlyPlan("20000000", "3.0", "420", "yen-floor");
  late.prepayments = {{400, "1000"}, {121, "1000000"}, {394, "5"}, {200, "7"}};
  const std::optional<PlanRun> ended = RunPlan(late);
  ASSERT_TRUE(ended);
  EXPECT_LE(ended->totals.rows, 394);
  EXPECT_EQ(ended->totals.unpaid_prepayments, 2);
  EXPECT_EQ(ended->totals.first_unpaid_row, 394);
  EXPECT_EQ(ended->totals.prepaid, 1000007);

  // The saving is the difference of two integer sums, the double of its
  // cents: 5,884.38, not the 5884.379999999999 of two doubles' difference.
  Plan cents = MonthlyPlan("1000000", "3", "12", "cent");
  cents.prepayments = {{5, "99999999"}};
  EXPECT_EQ(RunPlan(cents)->totals.interest_saved, 5884.38);

  Plan costly = MonthlyPlan("2539797", "11.8", "600", "yen-floor");
  costly.prepayments = {{201, "2", PrepayEffect::kLowerInstallment}};
  const std::optional<PlanRun> cost = RunPlan(costly);
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost->totals.interest_saved, -9158);
  EXPECT_TRUE(cost->totals.prepayments_cost_interest);
  EXPECT_FALSE(cleared->totals.prepayments_cost_interest);
}

// In doubles, an instalment rounded below the first interest is refused as
// in integers: 150 at 12 % over 3,000 months pays 1.5000000000001 a month,
// 1 truncated, while the interest is 1.50.
TEST(DoublePlanTest, RoundedInstalmentBelowTheInterestIsRefused) {
  Plan plan = MonthlyPlan("150", "12", "3000", "exact");
  plan.policy.installment = {RoundMode::kFloor, 100};
  PlanRefusal refusal{};
  EXPECT_FALSE(Schedule::Make(plan, refusal));
  EXPECT_EQ(refusal.problem, PlanProblem::kInterestNotCovered);
  EXPECT_EQ(refusal.input, PlanInput::kRounding);
  // A stated one is the user's own: the schedule shows where it leads.
  plan.installment = "1";
  EXPECT_TRUE(Schedule::Make(plan, refusal));
}

// Rows and bonus rows at the largest count: the bonus rows are counted, not
// run through, and the first rows stream at once.
TEST(LongPlanTest, TheLargestCount) {
  EXPECT_EQ(internal::BonusRows(Bonus{}, 2147483647), 357913941);  // 2147483647 / 6
  // Months 3 and 10 from a first month of April: two a year, rows 7 and 12
  // of each twelve; 2147483647 = 12 x 178956970 + 7.
  EXPECT_EQ(internal::BonusRows(Bonus{BonusBasis::kShare, {}, 4, {3, 10}}, 2147483647),
            2 * 178956970 + 1);
  for (const char* preset : {"exact", "yen-floor"}) {
    SCOPED_TRACE(preset);
    Plan plan = MonthlyPlan("300000000", "0", "2147483647", preset);
    if (std::string_view(preset) != "exact") {
      plan.bonus = Bonus{BonusBasis::kShare, "40"};
    }
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    ASSERT_TRUE(schedule) << ProblemName(refusal.problem);
    struct FirstRows : RowSink {
      bool Row(const ScheduleRow& row) override { return row.number < 7; }
    } first;
    EXPECT_FALSE(schedule->Run(first));
  }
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
  // The count of them, against the rows themselves, for every first month
  // and pair of months.
  for (int32_t first = 1; first <= 12; ++first) {
    for (int32_t m0 = 0; m0 <= 12; ++m0) {
      for (int32_t m1 = m0 == 0 ? 0 : m0 + 1; m1 <= 12; ++m1) {
        const Bonus bonus{BonusBasis::kShare, {}, first, {m0, m1}};
        int32_t seen = 0;
        for (int32_t count = 1; count <= 50; ++count) {
          seen += internal::IsBonusRow(bonus, count) ? 1 : 0;
          ASSERT_EQ(internal::BonusRows(bonus, count), seen)
              << first << " " << m0 << "," << m1 << " " << count;
        }
        if (m0 == 0) {
          break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tovel::plan
