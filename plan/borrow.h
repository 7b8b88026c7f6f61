// How much can be borrowed (借入可能額): the principal that a lender's
// repayment-to-income ratio (返済負担率) allows, at the lender's screening
// rate (審査金利) over the term.
//
// From the texts of an annual income, a ratio in percent (or a named rule
// that gives the ratio by income band), a screening rate, PER-YEAR, COUNT
// and the other loans' repayments a year:
//
//   yearly      = INCOME * RATIO / 100 - OTHER     (what this loan may take a year)
//   instalment  = floor(yearly / PER-YEAR)         (whole yen)
//   principal   = the calculator's principal command for that instalment,
//                 RATE, PER-YEAR and COUNT (ComputePrincipal)
//   borrowable  = principal truncated to the unit (1, 10,000 or 100,000 yen)
//
// INCOME, RATIO and OTHER are taken at their exact decimal values (35 % of
// 5,400,000 is 1,890,000, not the product of two doubles), and the yearly
// amount and the instalment are computed from them in exact integer
// arithmetic, so that no binary rounding moves the instalment across a yen.
// The instalment is truncated to the yen: it is the largest whole-yen
// instalment whose PER-YEAR repayments, with the other loans', stay within
// the ratio. RATE, PER-YEAR and COUNT go to the principal command as its
// fields read them, so the principal is byte for byte what the calculator's
// 元金計算 writes for that instalment. The truncation to the unit is exact
// (the double's own value decides).
//
// The texts are read strictly (arith/strict_field.h). The page and
// tovel-calc both call Borrow() with the texts as typed; a refusal says
// which input is concerned and why, and texts/plan_texts.h has its words.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "arith/strict_field.h"
#include "commands/calc_commands.h"

namespace tovel::plan {

// A published rule that gives the ratio by income: bands of income, each
// from an amount of yen (the first from 0), with its ratio in percent.
struct RatioBand {
  int64_t from_income;
  std::string_view percent;
};
struct RatioRule {
  std::string_view name;  // as the command line and the page name it
  std::span<const RatioBand> bands;
};

// Every rule. "flat35": 総返済負担率 of 住宅金融支援機構's Flat 35, 30 % for
// an income below 4,000,000 yen and 35 % from 4,000,000 (all loans'
// repayments count, this one's and the other loans').
std::span<const RatioRule> RatioRules();
const RatioRule* FindRatioRule(std::string_view name);

// The units the principal is truncated to: 1 yen, 万円 and 10万円.
enum class BorrowUnit : int64_t { kYen = 1, kTenThousand = 10000, kHundredThousand = 100000 };

// The inputs as typed. An empty `other` is none (0).
struct BorrowTexts {
  std::string_view income;
  std::string_view ratio;  // a percentage, or a rule's name
  std::string_view rate;
  std::string_view per_year;
  std::string_view count;
  std::string_view other;
};

// The input a refusal concerns; kLoan for the inputs together.
enum class BorrowField { kIncome, kRatio, kRate, kPerYear, kCount, kOther, kLoan };

// Why there is no answer. The first that applies, in this order.
enum class BorrowProblem {
  kNone,
  kText,               // a text the strict readers refuse: field, why
  kIncomeNotPositive,  // INCOME is 0 or less
  kIncomeTooLarge,     // INCOME is above 2^53 yen
  kRatioNotAbove0,     // RATIO is 0 or less
  kRatioAbove100,      // RATIO is above 100
  kRateNegative,       // RATE is below 0
  kRateNotFinite,      // RATE is too large for a double
  kOtherNegative,      // OTHER is below 0
  kNothingLeft,        // OTHER is at or above INCOME * RATIO / 100
  kBelowOneYen,        // yearly / PER-YEAR is below 1 yen
  kNotFinite,          // the principal is not a finite amount
  kTooLarge,           // the principal is above 2^53 yen
};

// The answer, or why there is none, and the figures computed either way
// (with kNothingLeft and kBelowOneYen the ratio, allowed and yearly; with
// kNotFinite and kTooLarge everything but the borrowable amount).
struct BorrowResult {
  BorrowProblem problem = BorrowProblem::kNone;
  BorrowField field = BorrowField::kIncome;   // the input a problem concerns
  StrictProblem why = StrictProblem::kEmpty;  // kText: what is wrong with its text

  std::string_view rule;   // the rule's name, or empty for a percentage
  std::string ratio_text;  // the ratio applied, in percent, as written
  double allowed = 0;      // INCOME * RATIO / 100, a year (the nearest double)
  double yearly = 0;       // INCOME * RATIO / 100 - OTHER, a year (the nearest double)
  double installment = 0;  // whole yen
  Answer principal{};      // the principal command's answer for the instalment
  BorrowUnit unit = BorrowUnit::kTenThousand;
  double borrowable = 0;  // the principal truncated to the unit

  bool answered() const { return problem == BorrowProblem::kNone; }
};

BorrowResult Borrow(const BorrowTexts& texts, BorrowUnit unit);

// The largest income, and principal, answered: 2^53 yen, up to which every
// whole yen is a double.
constexpr double kMaxBorrowYen = 9007199254740992.0;

// amount (0 <= amount <= kMaxBorrowYen) truncated to a multiple of the
// unit, exactly: the double's own value decides, so 39999999.999999993
// is 39990000 in 万円.
double TruncateToUnit(double amount, BorrowUnit unit);

}  // namespace tovel::plan
