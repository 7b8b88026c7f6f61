// The terms of a level instalment beyond the calculator's: when in its
// period each instalment falls due, and what is still owed after the last
// level instalment (a balloon, or residual value, paid with the last row).
//
// Due at the end of the period (the default, the calculator's): row k's
// interest is the period rate times the balance before it. Due at the start
// (payments in advance): row 1 falls due as the loan begins and carries no
// interest; row k's interest is the period rate times the balance left
// after row k - 1. From row 2 on both read the same; a loan paid in advance
// is a first instalment of pure principal and then an ordinary loan of the
// rest over one row fewer.
//
// A balloon B: the level instalment is the one after COUNT of which exactly
// B is still owed, and the last row pays B with its instalment (it clears
// the balance, as every last row does). With b = 1 + i the period factor
// and S_n = 1 + b + ... + b^(n-1), the instalment of a principal P is
//   due at the end:   A = (P b^n - B) / S_n
//   due at the start: A = (P b^(n-1) - B) / S_n
// (at a zero rate both are (P - B) / n). Without a balloon, due at the end,
// this is the calculator's own instalment. A spreadsheet's PMT(i, n, P, -F,
// type) is the same for type 0 with F = B; for type 1 its F falls due at the
// end of the last period, a period after the last instalment, so F = B b.
// The balloon must be below what the principal grows to with nothing repaid
// (P b^n, or P b^(n-1) paid in advance), where the instalment reaches 0.
#pragma once

#include <cstdint>

namespace tovel::plan {

enum class Due { kEnd, kStart };

// The level instalment of a principal that leaves `balloon` owed after
// `count` instalments due as `due` says, in the calculator's arithmetic
// (arith/level_payment.h: the same period factor, discount sum and compound
// factor, the difference and the quotient in its wide format); without a
// balloon and due at the end, exactly the calculator's instalment. Any
// finite balloon is taken (a negative one is an amount received at the end).
double LevelInstallment(double principal, double annual_rate, int32_t per_year, int32_t count,
                        double balloon, Due due);

// What the principal grows to with nothing repaid until the last instalment
// falls due: P b^count, or P b^(count - 1) paid in advance; the bound a
// balloon must stay below.
double GrownPrincipal(double principal, double annual_rate, int32_t per_year, int32_t count,
                      Due due);

}  // namespace tovel::plan
