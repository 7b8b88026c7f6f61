// The page's schedule: the plan the page asks for (the texts of the loan's
// four fields, a rounding preset and a method, and which rows its table
// shows), checked as tovel-calc checks its arguments and made by the core
// (plan/). The answer is data: the rows the table shows as the core's
// texts, the totals, the notes, or the reason there is none, as JSON; and
// beside it the CSV, the very bytes tovel-calc schedule --format csv writes
// for the same texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arith/strict_field.h"
#include "plan/schedule.h"
#include "res/form.h"

namespace tovel::web {

// A schedule computes at most this many rows in the page; a longer one
// shows its first rows only and offers no CSV (tovel-calc writes it whole).
inline constexpr int32_t kMaxScheduleRows = 100000;

// A schedule whose table leaves rows out has its balance line drawn
// through a few of its rows per unit of the drawing's width, which is this
// many units (web/chart_view.js).
inline constexpr std::size_t kChartColumns = 584;

// The loan's fields, in the order tovel-calc schedule takes them: each
// field's id, the name of its part of the request, and whether it is an
// amount or rate (else a count).
struct ScheduleField {
  int id;
  std::string_view part;
  bool decimal;
};
inline constexpr ScheduleField kScheduleFields[] = {{IDC_PRINCIPAL, "principal", true},
                                                    {IDC_ANNUAL_RATE, "rate", true},
                                                    {IDC_PAYMENTS_PER_YEAR, "per-year", false},
                                                    {IDC_PAYMENT_COUNT, "count", false}};

// The methods by the names tovel-calc's --method takes.
struct ScheduleMethod {
  std::string_view name;
  plan::Method method;
};
inline constexpr ScheduleMethod kScheduleMethods[] = {
    {"level", plan::Method::kLevel}, {"equal-principal", plan::Method::kEqualPrincipal}};

// How the page names, in what it says, the things the shared texts
// (texts/plan_texts.h) name: the principal's and the rate's fields, the
// choice of the rounding, and the rounding chosen (empty: its preset's
// name).
struct PlanNames {
  std::string principal = "PRINCIPAL";
  std::string rate = "RATE";
  std::string rounding = "--rounding";
  std::string policy;
  // A prepayment, followed by its number in the order given from 1.
  std::string prepayment = "--prepay ";
  // A rate change, followed by its number in the order given from 1; the
  // balloon and payments in advance.
  std::string rate_change = "--rate-from ";
  std::string balloon = "--balloon";
  std::string due = "--due start";
  std::string review = "--review";
  std::string start = "--start";
};

// What the page asks for. Texts are as the fields hold them (UTF-8); the
// rounding is a preset's name, the method one of kScheduleMethods.
struct PlanRequest {
  std::string texts[std::size(kScheduleFields)];
  std::string rounding = "exact";
  std::string method = "level";
  // The table shows every row of a schedule of up to table_all rows, else
  // the first table_head and the last table_tail.
  int32_t table_all = 0;
  int32_t table_head = 0;
  int32_t table_tail = 0;
  PlanNames names;
  // Bonus repayments (tovel-calc's --bonus-share or --bonus-instalment, and
  // --bonus-months, --first-month): the amount's text, empty for none.
  plan::BonusBasis bonus_basis = plan::BonusBasis::kShare;
  std::optional<std::string> bonus;
  int32_t bonus_months[2] = {0, 0};  // both 0: every sixth row
  int32_t first_month = 1;
  // Prepayments (--prepay ROW:AMOUNT[:reduce]) in the order given, their
  // texts as typed.
  struct Prepay {
    std::string row;
    std::string amount;
    plan::PrepayEffect effect = plan::PrepayEffect::kShortenTerm;
  };
  std::vector<Prepay> prepayments;
  // Rate changes (--rate-from ROW:RATE) in the order given, their texts as
  // typed.
  struct RateFrom {
    std::string row;
    std::string rate;
  };
  std::vector<RateFrom> rate_changes;
  // Payments in advance (--due start) and a balloon (--balloon AMOUNT, its
  // text; empty for none).
  plan::Due due = plan::Due::kEnd;
  std::optional<std::string> balloon;
  // Instalment reviews (--review 5y125 or 5y125-lump).
  plan::Review review = plan::Review::kNone;
  // The year-month of row 1 (--start YYYY-MM), its text; empty for none.
  // It dates the rows, puts the bonus months in the calendar (in place of
  // first_month), and lets a prepayment's or a rate change's row be given
  // as the year-month it falls in.
  std::optional<std::string> start;
};

// The strict readers' reasons (arith/strict_field.h) by their names in the
// page's protocol: "empty", "too-long", "not-number", "not-whole",
// "negative", "too-large", "too-small".
std::string_view StrictProblemCode(StrictProblem problem);

// text without the white space at either end that a field reader skips
// before a number and a shell strips from an argument.
std::string_view Trimmed(std::string_view text);

// Sets one part of the request by its name in the page's protocol: the
// fields' parts (kScheduleFields), "rounding", "method", "table-all",
// "table-head", "table-tail", the names "principal-name", "rate-name",
// "rounding-name", "policy-name", "prepay-name", "rate-from-name",
// "balloon-name", "due-name", "review-name", "start-name", "start" (its
// text), the bonus's
// "bonus-share" or "bonus-instalment" (its text), "bonus-months" ("M,N",
// two different months 1 to 12), "first-month" (1 to 12), and "prepay"
// ("ROW:AMOUNT:shorten" or "ROW:AMOUNT:reduce", one prepayment more each
// time; ROW (or YYYY-MM) and AMOUNT as typed), "rate-from" ("ROW:RATE", one rate
// change more each time, both as typed), "due" ("end" or "start"),
// "balloon" (its text) and "review" ("5y125" or "5y125-lump"). False for a
// name it does not know, a table size that is not a number from 0 to
// kMaxScheduleRows, or a month or a prepayment, a rate change, a due or a
// review not of those forms.
bool SetPlanPart(PlanRequest& request, std::string_view name, std::string_view value);

struct ScheduleAnswer {
  // {"outcome": "whole" | "cut" | "refused",
  //  "refusal": {"kind": "field" | "plan" | "request", "code",
  //              "values": {...},  a field's: "field" (its id) or "part"
  //                                ("bonus", "balloon", "prepay-row" or
  //                                "prepay-amount", with "prepayment": its
  //                                index as given, "rate-row" or
  //                                "rate-rate", with "rate_change": its
  //                                index as given, or "start"), and
  //                                "text" (or, too long, "bytes" and
  //                                "limit"); besides the strict readers'
  //                                codes, a start's or a row's year-month
  //                                may be "not-year-month" (not YYYY-MM),
  //                                "not-month" (its month not 01 .. 12),
  //                                "month-not-dated" (a row's, without a
  //                                start) or "month-not-row" (no row falls
  //                                in it)
  //              "input": "bonus" | "prepayment" | "rate-change" |
  //                       "balloon" | "due" | "review" | "start",
  //                       "prepayment" or
  //                       "rate_change": index
  //                                a plan's refusal of that input
  //              "text": {"en", "ja"}},  a plan's: the shared table's
  //  "rows": N, "head": [[number, instalment, interest, principal,
  //  balance, (bonus_instalment, bonus_interest, bonus_principal,)
  //  (prepayment,) (unpaid_interest,) (rate)], ...], "tail": [...],  the
  //  CSV's columns: the bonus's where there is a bonus, the prepayment
  //  where there are prepayments, the unpaid interest owed after the row
  //  where there are reviews (before the rate, as tovel-calc's table has
  //  it), the rate (its text on the rows where it changes, else empty)
  //  where there are rate changes
  //  "chart": [[number, balance, mark], ...],  where the table leaves
  //  rows out of a whole schedule: the rows its balance line is drawn
  //  through (see kChartColumns), their number, their balance as the CSV
  //  has it, and 1 for a bonus row, 2 for a prepayment row, else 0
  //  "columns": {"bonus": bool, "prepayment": bool, "rate": bool,
  //              "unpaid_interest": bool},
  //  "calendar": {"start": "YYYY-MM", "months_per_row": N},  dated only
  //  (the CSV has the rows' year-months after their numbers)
  //  "totals": {"repaid", "interest", "principal",
  //             "repaid_less_principal", "prepaid",
  //             "unpaid_interest_accrued", "unpaid_interest_at_end",
  //             ("last_month": "YYYY-MM", dated only)},
  //                                                  whole only
  //  "notes": [{"code", "values": {...}, "text": {"en", "ja"}}, ...]}
  //                                                  whole only
  // Codes are arith/strict_field.h's reasons for a field ("empty",
  // "too-long", "not-number", "not-whole", "negative", "too-large",
  // "too-small"), the shared table's for the plan and the notes.
  // "cut": the schedule has more than kMaxScheduleRows rows; head holds
  // its first table_head rows and nothing else is given.
  std::string json;
  // The CSV of a whole schedule; empty otherwise.
  std::string csv;
};

ScheduleAnswer MakeSchedule(const PlanRequest& request);

// What tovel-calc would say of each of the loan's texts, every one, without
// making the schedule: {"fields": [{"field": id} | {"code", "values"}, ...]}
// in kScheduleFields' order, each refused text as MakeSchedule's refusal
// of it says. A request with reviews, whose texts are all taken, is also
// checked as a whole without running its rows: "plan" is MakeSchedule's
// refusal of it ({"outcome": "refused", "refusal": ...}) where it has one,
// so that a review the rest of the plan rules out is named as it is chosen.
std::string CheckPlanFields(const PlanRequest& request);

}  // namespace tovel::web
