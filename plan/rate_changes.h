// Rate changes (金利変更) of a plan: from a stated row on, the annual rate
// is another one. The interest of that row and of every later one is worked
// out at the new rate, and each part of the loan (the monthly part, and the
// bonus part on its own rows) is re-amortized there: a level part's
// instalment becomes the calculator's for the part's balance before that
// row at the new rate over the rows the part has left (that row included),
// rounded by the plan's policy; an equal-principal part keeps its principal
// part and pays the new interest. Prepayments that lower the instalment
// after a change use the rate then in force, and the plan without
// prepayments that the interest saved is measured against has the same
// changes.
//
// Under a rounded interest a re-amortized instalment is never at or below
// the interest then due (at least that interest plus one minor unit, as for
// a lowered instalment): a rounding that would leave the balance standing or
// growing is overruled. Under an unrounded interest the instalment is the
// calculator's arithmetic on the balance's double, rounded up rather than
// down where rounding down would not reach the interest.
//
// A stated instalment stays through rate changes, as a lender's instalment
// does between its reviews: only its split between interest and principal
// changes. A change at whose rate the interest on the whole principal would
// exceed it is refused (the balance could then grow: interest left unpaid
// is not part of this plan), so a stated instalment always covers the
// interest.
//
// A change names its row by number (1 .. COUNT: a change on row 1 gives the
// whole loan the new rate) and its rate as text in the field grammar, read
// strictly, as the loan's own rate is: the same refusals (negative, too
// precise for the integers) apply to it. Two changes on one row and a
// change after row COUNT are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plan/rounding.h"

namespace tovel::plan {

// Instalment reviews (返済額の見直し) of a variable-rate level loan, as
// Japanese lenders run them (5年ルール, 125%ルール). With reviews a rate
// change changes the interest from its row on, but the instalment is
// recomputed only on the review rows: row 1 + 5 x PER-YEAR and every
// 5 x PER-YEAR rows after it (rows 61, 121, ... for 12 a year). There it
// becomes the calculator's for the balance, the rate then in force and the
// rows left (that row included), rounded by the plan's policy and at least
// the interest then due plus one unit, but at most 1.25 times the
// instalment before (rounded down to the instalment unit); a fall has no
// floor. A stated instalment is the first one and is reviewed alike, and a
// change at whose rate it does not cover the interest is not refused.
//
// Interest above the instalment is unpaid interest (未払利息): it bears no
// interest, and each later instalment pays it first, then the row's
// interest, then principal. The last row (row COUNT, or the row whose
// principal part reaches the balance) pays the balance, its interest and
// whatever unpaid interest is left.
//
// A bonus part is reviewed alike on its own: its instalment is recomputed
// on its first bonus row of each five years of rows (on or after row
// 1 + 5 x PER-YEAR, ...) for its balance, the rate and the bonus rows left,
// at most 1.25 times its instalment before; it has its own unpaid interest,
// paid first from its later bonus instalments, the rest with its last bonus
// row. Prepayments: shortening the term keeps the instalment (and its
// five-year clock); lowering it sets the part's instalment afresh at once
// from its balance after the lump sum, the rate in force and the rows left,
// outside the five-year rule and its cap, so that it may rise where a rate
// rise had not reached the instalment yet; the next review caps at 1.25
// times that new instalment. Unpaid interest stays owed through a
// prepayment (the lump sum goes to principal), except that a part whose
// balance a prepayment repays pays its unpaid interest with that row.
//
// kFiveYearsCappedLump settles the unpaid interest differently: it is paid
// as a lump with the instalment of each review row, before the new
// instalment is computed (the rule a published government table of such a
// loan follows); between reviews it accrues and is paid first as above.
enum class Review { kNone, kFiveYearsCapped, kFiveYearsCappedLump };

// A change as its user states it: from row `row` on, the annual rate in
// percent is `rate` (text as typed). The text needs to outlive only the
// call that reads it.
struct RateChange {
  int32_t row;
  std::string_view rate;
};

namespace internal {

// A change as a schedule keeps it: the rate as the calculator's field
// reader reads its text, its exact fractions per period and per half year
// (the bonus part's period; 0/1 for a double plan), and its text, which the
// rows where it takes effect show; `given` is its index in
// Plan::rate_changes.
struct RateStep {
  int32_t row;
  std::size_t given;
  double annual_rate;
  Fraction rate;
  Fraction bonus_rate;
  std::string text;
};

}  // namespace internal

}  // namespace tovel::plan
