#include "cli/tovel_calc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "cli/arguments.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/writers.h"
#include "commands/calc_commands.h"
#include "plan/answers.h"
#include "plan/borrow.h"
#include "plan/schedule.h"
#include "plan/schedule_csv.h"

namespace tovel::cli {
namespace {

// Flushes both streams and turns what happened to them into the exit status;
// a closed output is quiet, any other failure is reported on stderr.
int Finish(Output& out, Output& err, const System& system, int status) {
  out.Flush();
  switch (out.result()) {
    case WriteResult::kOk:
      break;
    case WriteResult::kClosed:
      status = kExitClosed;
      break;
    case WriteResult::kFailed:
      err.Write(WriteErrorText(system.language, system.error_text(out.error())));
      status = kExitWriteFailed;
      break;
  }
  err.Flush();
  return status;
}

// The calculator's command for the request's four texts, as its fields
// would hold them.
Answer Calculate(const Request& request) {
  const FieldTexts texts{request.amount, request.rate, request.per_year, request.count};
  return request.command == Command::kPrincipal ? Principal(texts) : Payment(texts);
}

// The loan of a schedule or count request, as the calculator's field
// readers make it of the texts, with the calculator's instalment.
plan::Loan LoanOf(const Request& request) {
  return plan::LoanOf({request.amount, request.rate, request.per_year, request.count});
}

// The plan of a schedule, count or rate request: its texts as given, for
// the core to read and check.
plan::Plan PlanOf(const Request& request) {
  plan::Plan plan;
  plan.loan = {request.amount, request.rate, request.per_year, request.count};
  plan.policy = request.policy;
  plan.method = request.method;
  plan.installment = request.installment;
  if (!request.bonus_share.empty() || !request.bonus_installment.empty()) {
    plan::Bonus bonus;
    const bool share = !request.bonus_share.empty();
    bonus.basis = share ? plan::BonusBasis::kShare : plan::BonusBasis::kInstallment;
    bonus.amount = share ? request.bonus_share : request.bonus_installment;
    bonus.first_month = request.first_month == 0 ? 1 : request.first_month;
    bonus.months[0] = request.bonus_months[0];
    bonus.months[1] = request.bonus_months[1];
    plan.bonus = bonus;
  }
  for (const Request::Prepay& p : request.prepayments) {
    plan.prepayments.push_back({p.at.row, p.amount, p.effect});
  }
  plan.start = request.start;
  for (const Request::RateFrom& r : request.rate_changes) {
    plan.rate_changes.push_back({r.at.row, r.rate});
  }
  plan.due = request.due;
  plan.balloon = request.balloon;
  plan.review = request.review;
  return plan;
}

int Refuse(Output& err, const std::string& text) {
  err.Write(text);
  err.Flush();
  return kExitUsage;
}

int Schedule(const Request& request, const System& system, Output& out, Output& err) {
  const Language language = system.language;
  const plan::Loan loan = LoanOf(request);
  const plan::Plan plan = PlanOf(request);
  const bool stated = !request.installment.empty();

  plan::PlanRefusal refusal{};
  const std::optional<plan::Schedule> schedule = plan::Schedule::Make(loan, plan, refusal);
  if (!schedule) {
    const Request::Prepay* prepayment = refusal.input == plan::PlanInput::kPrepayment
                                            ? &request.prepayments[refusal.prepayment]
                                            : nullptr;
    const Request::RateFrom* rate_change = refusal.input == plan::PlanInput::kRateChange
                                               ? &request.rate_changes[refusal.rate_change]
                                               : nullptr;
    const std::string limit = FormatAmount(plan::GrownPrincipal(
        loan.principal, loan.annual_rate, loan.per_year, loan.count, request.due));
    return Refuse(err, PlanProblemText(
                           language, refusal.problem,
                           {request.policy, request.rounding, stated,
                            FormatAmount(loan.installment), prepayment, std::to_string(loan.count),
                            rate_change, request.balloon, limit, request.review_text}));
  }

  plan::ScheduleColumns columns{plan.bonus.has_value(), !plan.prepayments.empty()};
  columns.rate = !plan.rate_changes.empty();
  columns.unpaid_interest = plan.review != plan::Review::kNone;
  const double balloon = request.balloon.empty() ? 0.0 : ParseDecimalField(request.balloon);
  const bool plain = !columns.bonus && !columns.prepayment && !columns.rate &&
                     !columns.unpaid_interest && !stated && balloon == 0 &&
                     request.due == plan::Due::kEnd;
  // The calculator's instalment sizes the table, as it always has; a stated
  // or bonus instalment may be larger, and a last row paying a balloon.
  const double largest =
      plain ? loan.installment
            : std::max({loan.installment, schedule->installment(), loan.principal}) + balloon;
  const std::unique_ptr<ScheduleWriter> writer = MakeScheduleWriter(
      request.format, request.rounding, columns, {loan.per_year, request.calendar}, language,
      TableWidthsFor(loan, largest, columns, language), out);
  writer->Begin();
  const std::optional<plan::ScheduleTotals> totals = schedule->Run(*writer);
  if (totals) {
    writer->End(*totals, schedule->notes());
  }
  return Finish(out, err, system, kExitOk);
}

// count: the number of repayments and the last one; with --json or
// --format also the totals.
int Count(const Request& request, const System& system, Output& out, Output& err) {
  const Language language = system.language;
  plan::CountProblem problem{};
  plan::PlanRefusal refusal{};
  const std::optional<plan::CountAnswer> count =
      plan::CountRepayments(PlanOf(request), problem, refusal);
  if (!count) {
    if (problem == plan::CountProblem::kPlan) {
      return Refuse(err, PlanProblemText(language, refusal.problem,
                                         {request.policy,
                                          request.rounding,
                                          true,
                                          {},
                                          nullptr,
                                          {},
                                          nullptr,
                                          request.balloon,
                                          {}}));
    }
    const plan::Loan loan = LoanOf(request);
    // Paid in advance, the first interest is on what row 1 leaves.
    const double balance =
        request.due == plan::Due::kStart
            ? std::max(loan.principal - ParseDecimalField(request.installment), 0.0)
            : loan.principal;
    const double first = balance * PeriodRate(loan.annual_rate, loan.per_year);
    return Refuse(err, CountProblemText(language, problem, FormatAmount(first)));
  }
  const int32_t per_year = ParseIntegerField(request.per_year);
  if (request.start) {
    // The last repayment's year-month must be one a calendar holds.
    plan::CalendarProblem calendar_problem{};
    if (!plan::CalendarOf(*request.start, per_year, count->count, calendar_problem)) {
      UsageError error;
      error.kind = UsageError::kNotDated;
      error.command = request.command;
      error.text = request.per_year;
      error.option = "--start";
      error.calendar = calendar_problem;
      error.other_text = plan::YearMonthText(request.calendar->MonthOf(count->count));
      err.Write(UsageErrorText(language, error));
      err.Flush();
      return kExitUsage;
    }
  }
  WriteCount(request.format, *count, per_year, request.calendar, language, out);
  return Finish(out, err, system, kExitOk);
}

// rate: the shortest rate text and the instalment printed at it.
int Rate(const Request& request, const System& system, Output& out, Output& err) {
  const Language language = system.language;
  const double principal = ParseDecimalField(request.amount);
  const double installment = ParseDecimalField(request.installment);
  const int32_t per_year = ParseIntegerField(request.per_year);
  const int32_t count = ParseIntegerField(request.count);
  plan::RateProblem problem{};
  const std::optional<plan::RateAnswer> rate = plan::FindRate(PlanOf(request), problem);
  if (!rate) {
    const double balloon = request.balloon.empty() ? 0.0 : ParseDecimalField(request.balloon);
    const double zero =
        plan::LevelInstallment(principal, 0.0, per_year, count, balloon, request.due);
    return Refuse(err, RateProblemText(language, problem, FormatAmount(zero),
                                       FormatAmount(installment), request.balloon));
  }
  WriteRate(request.format, *rate, out);
  if (!rate->exact) {
    err.Write(
        InexactRateText(language, FormatAmount(installment), FormatAmount(rate->installment)));
  }
  return Finish(out, err, system, kExitOk);
}

// borrow: how much the income allows at the screening rate.
int Borrow(const Request& request, const System& system, Output& out, Output& err) {
  const plan::BorrowResult result =
      plan::Borrow({request.amount, request.ratio, request.rate, request.per_year, request.count,
                    request.other_repayments},
                   request.unit);
  if (!result.answered()) {
    return Refuse(err, BorrowProblemText(system.language, result));
  }
  WriteBorrow(request.format, result, system.language, out);
  return Finish(out, err, system, kExitOk);
}

}  // namespace

int Run(const std::vector<std::string>& args, const System& system) {
  const Language language = system.language;
  Output out(Stream::kOut, system.write);
  Output err(Stream::kErr, system.write);
  const Parsed parsed = ParseCommandLine(args);
  switch (parsed.kind) {
    case Parsed::kHelp:
      out.Write(HelpText(language));
      return Finish(out, err, system, kExitOk);
    case Parsed::kVersion:
      out.Write(VersionText());
      return Finish(out, err, system, kExitOk);
    case Parsed::kError:
      err.Write(UsageErrorText(language, parsed.error));
      err.Flush();
      return kExitUsage;
    case Parsed::kRun:
      break;
  }
  switch (parsed.request.command) {
    case Command::kSchedule:
      return Schedule(parsed.request, system, out, err);
    case Command::kCount:
      return Count(parsed.request, system, out, err);
    case Command::kRate:
      return Rate(parsed.request, system, out, err);
    case Command::kBorrow:
      return Borrow(parsed.request, system, out, err);
    case Command::kPayment:
    case Command::kPrincipal:
      break;
  }
  WriteAnswer(parsed.request.command, parsed.request.format, Calculate(parsed.request), out);
  return Finish(out, err, system, kExitOk);
}

}  // namespace tovel::cli
