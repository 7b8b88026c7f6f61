// How much can be borrowed: lenders' published worked examples with their
// printed figures, the income bands of the named rule, the yearly amount
// and instalment where binary arithmetic would move them by a yen, the
// refusals, and random loans against a reference of plain 64-bit integers
// (the instalment), the x87 unit at 53-bit precision (the principal) and
// exact decimal expansions (the truncation), aimed at the edges: yearly
// amounts at, one unit below and one unit above a whole yen per repayment,
// other repayments that leave nothing, principals at the unit boundaries
// and around 2^53, the largest counts.
#include "plan/borrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/field_case_generator.h"
#include "tests/oracles/nearest_double.h"
#include "tests/oracles/x87_oracle.h"

namespace tovel::plan {
namespace {

BorrowResult BorrowOf(std::string_view income, std::string_view ratio, std::string_view rate,
                      std::string_view count, std::string_view other = {},
                      BorrowUnit unit = BorrowUnit::kTenThousand,
                      std::string_view per_year = "12") {
  return Borrow({income, ratio, rate, per_year, count, other}, unit);
}

constexpr BorrowUnit kMan = BorrowUnit::kTenThousand;
constexpr BorrowUnit kTenMan = BorrowUnit::kHundredThousand;

// Worked examples as their sources print them: monthly repayments over 35
// years (420), the yearly amount (income x ratio - other loans) where the
// source prints it, and the borrowable amount. A source that truncates to
// 10万円 (banks) or 万円 (Flat 35's simulator) is reproduced by that unit.
// Sources that divide by a factor per 1,000,000 yen rounded or truncated
// to the yen differ from the exact annuity in the last 万円 at most: the
// escrow blog's 3294.17万 is 3293万 exactly, the same 3290万 in 10万円.
TEST(BorrowTest, PublishedExamples) {
  struct Published {
    const char* source;
    const char* income;
    const char* ratio;
    const char* rate;
    const char* other;  // other loans' repayments a year
    BorrowUnit unit;
    double yearly;      // as printed; 0 where the source does not print it
    double borrowable;  // as printed; 0 where the source does not print it
  };
  const Published kExamples[] = {
      // 年収540万円 × 35% = 189万円, 審査金利4%: ≒3,550万円.
      {"plan-service.co.jp/guidebook/mortgage/loankanougaku.html", "5400000", "35", "4", "",
       kTenMan, 1890000, 35500000},
      // 年収500万円 × 35% = 175万円, 審査金利3%: 約3,789万円, 10万円単位で約3,780万円.
      {"n-home.co.jp/staffblog/12164-2/", "5000000", "35", "3", "", kMan, 1750000, 37890000},
      {"n-home.co.jp/staffblog/12164-2/", "5000000", "35", "3", "", kTenMan, 1750000, 37800000},
      // 税込年収500万円 (35%), 審査金利4%: 3290万円; オートローン月3万円で 2610万円.
      {"ameblo.jp/escrow/entry-10042357540.html", "5000000", "35", "4", "", kTenMan, 0, 32900000},
      {"ameblo.jp/escrow/entry-10042357540.html", "5000000", "35", "4", "360000", kTenMan, 0,
       26100000},
      // 500万円 × 35% − オートローン年60万円 = 115万円 (the excerpt ends there).
      {"profile.ne.jp/w/c-49996/", "5000000", "35", "2.5", "600000", kMan, 1150000, 0},
      // Flat 35's simulator (as reported): 年収400万円, 1.34%, 35年: 3909万円.
      {"chibigyan.xyz/post-1139/", "4000000", "flat35", "1.34", "", kMan, 0, 39090000},
      // 年収400万円 × 35% = 140万円, 審査金利1.6%: 3750万円まで.
      {"diveportroe.com (年収400万で3000万の借り入れは可能?)", "4000000", "flat35", "1.6", "", kMan,
       1400000, 37500000},
  };
  for (const Published& p : kExamples) {
    SCOPED_TRACE(p.source);
    const BorrowResult r = BorrowOf(p.income, p.ratio, p.rate, "420", p.other, p.unit);
    ASSERT_TRUE(r.answered());
    if (p.yearly != 0) {
      EXPECT_EQ(r.yearly, p.yearly);
    }
    if (p.borrowable != 0) {
      EXPECT_EQ(r.borrowable, p.borrowable);
    }
    EXPECT_EQ(r.installment, std::floor(r.yearly / 12));
  }
}

// Flat 35's 総返済負担率: 30 % below an income of 4,000,000 yen, 35 % from
// it; the band is decided on the income's exact decimal value.
TEST(BorrowTest, RuleBandsByExactIncome) {
  const struct {
    const char* income;
    const char* ratio;
  } kBands[] = {{"1", "30"},
                {"3999999", "30"},
                {"3999999.9999999999999999999", "30"},  // the double nearest is 4000000
                {"4000000", "35"},
                {"4e6", "35"},
                {"0.04e8", "35"},
                {"4000000.0000000000000000001", "35"},
                {"9007199254740992", "35"}};
  for (const auto& band : kBands) {
    SCOPED_TRACE(band.income);
    const BorrowResult r = BorrowOf(band.income, "flat35", "1", "420", {}, BorrowUnit::kYen);
    EXPECT_EQ(r.rule, "flat35");
    EXPECT_EQ(r.ratio_text, band.ratio);
  }
  // 3,999,999 x 30 % = 1,199,999.7 a year: 99,999 a month.
  EXPECT_EQ(BorrowOf("3999999", "flat35", "1", "420").installment, 99999);
}

// The yearly amount and the instalment are exact: in doubles 5,400,000 x
// 0.35 is 1,889,999.9999999998 and the instalment would be 157,499, and
// 4,000,000 x 33.3 % 1,331,999.9999999998. Other repayments that leave
// exactly one yen a repayment leave an instalment of 1; however little
// they are, they lower an instalment that was exact by a yen.
TEST(BorrowTest, YearlyAmountAndInstalmentAreExact) {
  const std::string long_income = "5400000." + std::string(1000, '0') + "1";
  const struct {
    std::string income;
    const char* ratio;
    const char* other;
    const char* per_year;
    double installment;  // 0: below one yen a repayment
  } kCases[] = {
      {"5400000", "35", "", "12", 157500},
      {"5400000", "35", "0", "12", 157500},
      {"5400000", "0.35e2", "0e-99", "12", 157500},
      {"4000000", "33.3", "", "12", 111000},
      {"54e5", "35", "1e-400", "12", 157499},
      {"5400000", "35", "1e-1099511627776", "12", 157499},
      {"5400000", "35", "0.0000000000000000000000000000001", "1", 1889999},
      {long_income, "35", "", "12", 157500},
      {long_income, "35", "0.0000000000000000000000000000000000035", "12", 157499},
      {"5000000", "35", "1749988", "12", 1},
      {"5000000", "35", "1749988.000000000000001", "12", 0},
      {"5000000", "35", "1749976", "12", 2},
      {"5000000", "35", "1749976.0000000001", "12", 1},
      // The largest income over the most repayments a year.
      {"9007199254740992", "100", "", "2147483647", 4194304},
      {"9007199254740992", "100", "9007199254740991", "1", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.income.substr(0, 40) + " " + c.ratio + " " + c.other + " " + c.per_year);
    const BorrowResult r =
        BorrowOf(c.income, c.ratio, "0", "1", c.other, BorrowUnit::kYen, c.per_year);
    if (c.installment == 0) {
      EXPECT_EQ(r.problem, BorrowProblem::kBelowOneYen);
      continue;
    }
    ASSERT_TRUE(r.answered()) << static_cast<int>(r.problem);
    EXPECT_EQ(r.installment, c.installment);
    // At rate 0 over one repayment the principal is the instalment.
    EXPECT_EQ(r.borrowable, c.installment);
  }
}

TEST(BorrowTest, Refusals) {
  const std::string too_long(1024, '1');
  const struct {
    BorrowTexts texts;
    BorrowProblem problem;
    BorrowField field;
  } kCases[] = {
      // Texts the strict readers refuse, in the order of the fields.
      {{"5,000,000", "35", "3", "12", "420", ""}, BorrowProblem::kText, BorrowField::kIncome},
      {{"5000000", "35%", "3", "12", "420", ""}, BorrowProblem::kText, BorrowField::kRatio},
      {{"5000000", "Flat35", "3", "12", "420", ""}, BorrowProblem::kText, BorrowField::kRatio},
      {{"5000000", "", "3", "12", "420", ""}, BorrowProblem::kText, BorrowField::kRatio},
      {{"5000000", "35", too_long, "12", "420", ""}, BorrowProblem::kText, BorrowField::kRate},
      {{"5000000", "35", "3", "0", "420", ""}, BorrowProblem::kText, BorrowField::kPerYear},
      {{"5000000", "35", "3", "12", "-420", ""}, BorrowProblem::kText, BorrowField::kCount},
      {{"5000000", "35", "3", "12", "420", " 1"}, BorrowProblem::kText, BorrowField::kOther},
      {{"x", "y", "3", "12", "420", ""}, BorrowProblem::kText, BorrowField::kIncome},
      // Values.
      {{"0", "35", "3", "12", "420", ""}, BorrowProblem::kIncomeNotPositive, BorrowField::kIncome},
      {{"-0", "35", "3", "12", "420", ""}, BorrowProblem::kIncomeNotPositive, BorrowField::kIncome},
      {{"-5000000", "flat35", "3", "12", "420", ""},
       BorrowProblem::kIncomeNotPositive,
       BorrowField::kIncome},
      {{"9007199254740992.5", "35", "3", "12", "420", ""},
       BorrowProblem::kIncomeTooLarge,
       BorrowField::kIncome},
      {{"1e400", "35", "3", "12", "420", ""}, BorrowProblem::kIncomeTooLarge, BorrowField::kIncome},
      {{"5000000", "0", "3", "12", "420", ""}, BorrowProblem::kRatioNotAbove0, BorrowField::kRatio},
      {{"5000000", "-35", "3", "12", "420", ""},
       BorrowProblem::kRatioNotAbove0,
       BorrowField::kRatio},
      {{"5000000", "100.000000000000000001", "3", "12", "420", ""},
       BorrowProblem::kRatioAbove100,
       BorrowField::kRatio},
      {{"5000000", "-0.5", "3", "12", "420", ""},
       BorrowProblem::kRatioNotAbove0,
       BorrowField::kRatio},
      {{"5000000", "35", "-0.001", "12", "420", ""},
       BorrowProblem::kRateNegative,
       BorrowField::kRate},
      {{"5000000", "35", "1e309", "12", "420", ""},
       BorrowProblem::kRateNotFinite,
       BorrowField::kRate},
      {{"5000000", "35", "3", "12", "420", "-1"},
       BorrowProblem::kOtherNegative,
       BorrowField::kOther},
      // Other loans that take all the ratio allows, exactly or more.
      {{"5000000", "35", "3", "12", "420", "1750000"},
       BorrowProblem::kNothingLeft,
       BorrowField::kOther},
      {{"5000000", "35", "3", "12", "420", "1e400"},
       BorrowProblem::kNothingLeft,
       BorrowField::kOther},
      {{"1e-400", "35", "3", "12", "420", "1e-399"},
       BorrowProblem::kNothingLeft,
       BorrowField::kOther},
      {{"1e-400", "35", "3", "12", "420", ""}, BorrowProblem::kBelowOneYen, BorrowField::kLoan},
      {{"1e-1099511627776", "35", "3", "12", "420", ""},
       BorrowProblem::kBelowOneYen,
       BorrowField::kLoan},
      // The principal of the instalment: beyond the arithmetic's range at
      // the largest count (infinity over infinity), or above 2^53 yen.
      {{"5000000", "35", "1", "12", "2147483647", ""},
       BorrowProblem::kNotFinite,
       BorrowField::kLoan},
      {{"9007199254740992", "100", "0", "1", "2", ""},
       BorrowProblem::kTooLarge,
       BorrowField::kLoan},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.texts.income.substr(0, 30)) + " " + std::string(c.texts.ratio) +
                 " " + std::string(c.texts.rate.substr(0, 30)) + " " + std::string(c.texts.count) +
                 " " + std::string(c.texts.other));
    const BorrowResult r = Borrow(c.texts, kMan);
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_EQ(r.field, c.field);
  }
  // What a refusal still says: the ratio, and what it and the other loans leave.
  const BorrowResult left = BorrowOf("5000000", "flat35", "3", "420", "1749990.5");
  EXPECT_EQ(left.problem, BorrowProblem::kBelowOneYen);
  EXPECT_EQ(left.ratio_text, "35");
  EXPECT_EQ(left.allowed, 1750000);
  EXPECT_EQ(left.yearly, 9.5);
  const BorrowResult why = Borrow({"5000000", "35", "3", "12", "1e3", ""}, kMan);
  EXPECT_EQ(why.why, StrictProblem::kNotWholeNumber);
}

// The truncation to the unit is decided on the double's exact value, not
// on its text: the double just below 40,000,000 prints as 40000000.00 but
// is 39,990,000 in 万円.
TEST(BorrowTest, TruncationAtTheUnitBoundaries) {
  const double below = std::nextafter(40000000.0, 0.0);
  const struct {
    double amount;
    BorrowUnit unit;
    double truncated;
  } kCases[] = {
      {40000000, kMan, 40000000},
      {below, kMan, 39990000},
      {below, kTenMan, 39900000},
      {below, BorrowUnit::kYen, 39999999},
      {std::nextafter(100000.0, 0.0), kTenMan, 0},
      {9999.999999999998, kMan, 0},
      {0, kMan, 0},
      {kMaxBorrowYen, kMan, 9007199254740000},
      {kMaxBorrowYen, kTenMan, 9007199254700000},
      {kMaxBorrowYen - 1, BorrowUnit::kYen, kMaxBorrowYen - 1},
      {4503599627370495.5, BorrowUnit::kYen, 4503599627370495},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TruncateToUnit(c.amount, c.unit), c.truncated) << c.amount;
  }
}

// A reference of plain integers for the yearly amount and the instalment:
// the income in hundredths of a yen, the ratio in thousandths of a percent,
// so that INCOME x RATIO / 100 is income x ratio in units of 10^-7 yen,
// below 2^64 for incomes up to 10^12 yen.
constexpr uint64_t kUnitsPerYen = 10000000;

class LoanGenerator {
 public:
  explicit LoanGenerator(uint64_t seed) : rng_(seed) {}

  struct Loan {
    std::string income, ratio, rate, per_year, count, other;
    BorrowUnit unit;
    // The reference: the problem, or the instalment.
    BorrowProblem problem;
    uint64_t installment;
    // Whether other repayments leave exactly a whole number of yen a
    // repayment, the edge of the instalment's truncation.
    bool at_whole_yen;
  };

  Loan Next() {
    Loan loan;
    const uint64_t income =
        Chance(70) ? (1 + Below(2000000)) * 100 * Pick<uint64_t>({1, 10, 100, 1000, 10000})
                   : 1 + Below(100000000000000);  // up to 10^12 yen
    const bool rule = Chance(20);
    const uint64_t ratio =
        rule ? (income < 400000000 ? 30000 : 35000)
             : Pick<uint64_t>({25000, 30000, 35000, 40000, 45000, 33333, 100000}) +
                   (Chance(30) ? 0 : Below(1000) * Pick<uint64_t>({1, 10, 100}));
    const uint64_t allowed = income * std::min<uint64_t>(ratio, 100000);
    const uint64_t per_year = Chance(80) ? Pick<uint64_t>({1, 2, 4, 12, 12, 12, 24, 26, 52, 365})
                                         : (Chance(10) ? 2147483647 : 1 + Below(1000));
    const uint64_t step = per_year * kUnitsPerYen;  // one yen a repayment
    // Other repayments that leave a whole number of yen a repayment, one
    // unit less or more than that, one yen a repayment or one unit less,
    // nothing, less than nothing, or any.
    const uint64_t whole = allowed / step * step;
    uint64_t other = 0;
    switch (Below(9)) {
      case 0:
        break;
      case 1:
        other = allowed - whole;
        break;
      case 2:
        other = allowed - whole + 1;
        break;
      case 3:
        other = allowed - whole - (allowed - whole >= 1 ? 1 : 0);
        break;
      case 4:
        other = allowed;
        break;
      case 5:
        other = allowed + 1 + Below(kUnitsPerYen * 1000);
        break;
      case 6:  // one unit less than a yen a repayment, or exactly one
      case 7:
        other = allowed >= step ? allowed - step + (Chance(50) ? 1 : 0) : 0;
        break;
      default:
        other = Below(allowed + 1);
        break;
    }
    loan.at_whole_yen = other > 0 && other < allowed && (allowed - other) % step == 0;
    loan.income = Decimal(income, 2);
    loan.ratio = rule ? "flat35" : Decimal(ratio, 3);
    loan.other = other == 0 && Chance(50) ? "" : Decimal(other, 7);
    loan.per_year = std::to_string(per_year);
    loan.unit = Pick({BorrowUnit::kYen, BorrowUnit::kTenThousand, BorrowUnit::kHundredThousand});
    if (ratio > 100000) {
      loan.problem = BorrowProblem::kRatioAbove100;
    } else if (other >= allowed) {
      loan.problem = BorrowProblem::kNothingLeft;
    } else {
      loan.installment = (allowed - other) / step;
      loan.problem = loan.installment == 0 ? BorrowProblem::kBelowOneYen : BorrowProblem::kNone;
    }
    // Rate 0 makes the principal COUNT x instalment, a whole number, which
    // the counts below put at a unit boundary, next to it, or beyond 2^53.
    if (Chance(35)) {
      loan.rate = Chance(50) ? "0" : "0.0";
      const uint64_t unit = static_cast<uint64_t>(loan.unit);
      if (Chance(15)) {
        loan.count = "2147483647";
      } else if (loan.installment > 0 && Chance(60)) {
        // The smallest count whose principal is a multiple of the unit,
        // or one yen more or less.
        const uint64_t offset = Pick<uint64_t>({0, 1, unit - 1});
        uint64_t n = 1;
        while (n < 100000 && (n * loan.installment) % unit != offset % unit) {
          ++n;
        }
        loan.count = std::to_string(n);
      } else {
        loan.count = std::to_string(1 + Below(600));
      }
    } else {
      loan.rate = std::to_string(Below(20)) + "." + std::to_string(Below(1000));
      loan.count = std::to_string(Chance(10) ? 1 : 1 + Below(600));
    }
    return loan;
  }

 private:
  uint64_t Below(uint64_t bound) { return rng_.Below(bound); }
  bool Chance(int percent) { return Below(100) < static_cast<uint64_t>(percent); }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    return *(values.begin() + Below(values.size()));
  }
  // value / 10^decimals in one of the forms a text may take.
  std::string Decimal(uint64_t value, int decimals) {
    std::string digits = std::to_string(value);
    if (Chance(20)) {
      return digits + "e-" + std::to_string(decimals);
    }
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)) + "." +
                       digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    if (Chance(50)) {
      while (text.back() == '0') {
        text.pop_back();
      }
      if (text.back() == '.') {
        text.pop_back();
      }
    }
    return text;
  }

  test::Rng rng_;
};

// The principal the reference gives for the instalment: at rate 0 the one
// rounding of COUNT x instalment, otherwise the x87 unit's loop.
std::optional<double> ReferencePrincipal(const LoanGenerator::Loan& loan) {
  const double installment = static_cast<double>(loan.installment);
  const int32_t per_year = static_cast<int32_t>(std::stoll(loan.per_year));
  const int32_t count = static_cast<int32_t>(std::stoll(loan.count));
  const double rate = test::ReferenceDecimal(loan.rate);
  if (rate == 0) {
    return static_cast<double>(count) * installment;
  }
  if (!x87::HaveX87()) {
    return std::nullopt;
  }
  return x87::Principal(installment, rate, per_year, count).amount;
}

// The amount truncated to the unit, from its exact decimal digits.
double ReferenceTruncated(double amount, BorrowUnit unit) {
  std::string integer = test::ExactDecimalOf(amount).integer;
  const std::size_t zeros = unit == BorrowUnit::kYen ? 0 : unit == kMan ? 4 : 5;
  for (std::size_t k = 0; k < zeros && k < integer.size(); ++k) {
    integer[integer.size() - 1 - k] = '0';
  }
  return test::ReferenceDecimal(integer);
}

TEST(BorrowTest, RandomLoansAgreeWithTheReference) {
  LoanGenerator generator(test::SeedOrDefault(20260522));
  // How often each edge was met, so that the generator is seen to reach
  // them on every platform (the x87 reference exists on x86 only; rate 0
  // needs none).
  int nothing_left = 0, below_one_yen = 0, at_whole_yen = 0, too_large = 0, at_unit = 0;
  for (int k = 0; k < 3000 && !::testing::Test::HasFailure(); ++k) {
    const LoanGenerator::Loan loan = generator.Next();
    SCOPED_TRACE("case " + std::to_string(k) + ": " + loan.income + " " + loan.ratio + " " +
                 loan.rate + " " + loan.per_year + " " + loan.count + " other " + loan.other +
                 " unit " + std::to_string(static_cast<int64_t>(loan.unit)));
    const BorrowResult r = Borrow(
        {loan.income, loan.ratio, loan.rate, loan.per_year, loan.count, loan.other}, loan.unit);
    if (loan.problem != BorrowProblem::kNone) {
      EXPECT_EQ(r.problem, loan.problem);
      nothing_left += loan.problem == BorrowProblem::kNothingLeft;
      below_one_yen += loan.problem == BorrowProblem::kBelowOneYen;
      continue;
    }
    ASSERT_TRUE(r.problem == BorrowProblem::kNone || r.problem == BorrowProblem::kTooLarge)
        << static_cast<int>(r.problem);
    EXPECT_EQ(r.installment, static_cast<double>(loan.installment));
    at_whole_yen += loan.at_whole_yen;
    const std::optional<double> principal = ReferencePrincipal(loan);
    if (!principal) {
      continue;
    }
    EXPECT_EQ(r.principal.amount.value, *principal);
    if (*principal > kMaxBorrowYen) {
      EXPECT_EQ(r.problem, BorrowProblem::kTooLarge);
      ++too_large;
      continue;
    }
    ASSERT_TRUE(r.answered());
    EXPECT_EQ(r.borrowable, ReferenceTruncated(*principal, loan.unit));
    const double unit = static_cast<double>(loan.unit);
    const double remainder = std::fmod(*principal, unit);
    at_unit += unit > 1 && (remainder == 0 || remainder == 1 || remainder == unit - 1);
  }
  EXPECT_GE(nothing_left, 100);
  EXPECT_GE(below_one_yen, 20);
  EXPECT_GE(at_whole_yen, 100);
  EXPECT_GE(too_large, 20);
  EXPECT_GE(at_unit, 50);
}

}  // namespace
}  // namespace tovel::plan
