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
#include "cli/schedule.h"
#include "cli/writers.h"
#include "commands/calc_commands.h"
#include "commands/memory_fields.h"
#include "res/resource.h"

namespace tovel::cli {
namespace {

// Flushes both streams and turns what happened to them into the exit status;
// a closed output is quiet, any other failure is reported on stderr.
int Finish(Output& out, Output& err, Language language, int status) {
  out.Flush();
  switch (out.result()) {
    case WriteResult::kOk:
      break;
    case WriteResult::kClosed:
      status = kExitClosed;
      break;
    case WriteResult::kFailed:
      err.Write(WriteErrorText(language, ErrorText(out.error())));
      status = kExitWriteFailed;
      break;
  }
  err.Flush();
  return status;
}

// The arguments as the calculator's fields would hold them.
MemoryFields Fields(const Request& request) {
  MemoryFields fields;
  fields.SetText(request.command == Command::kPrincipal ? IDC_PAYMENT_AMOUNT : IDC_PRINCIPAL,
                 request.amount);
  fields.SetText(IDC_ANNUAL_RATE, request.rate);
  fields.SetText(IDC_PAYMENTS_PER_YEAR, request.per_year);
  fields.SetText(IDC_PAYMENT_COUNT, request.count);
  return fields;
}

// The values the calculator's field readers make of the arguments, and its
// result for them (the doubles behind the texts the command writes).
LoanResult Compute(const Request& request) {
  const double amount = ParseDecimalField(request.amount);
  const double rate = ParseDecimalField(request.rate);
  const int32_t per_year = ParseIntegerField(request.per_year);
  const int32_t count = ParseIntegerField(request.count);
  return request.command == Command::kPrincipal ? ComputePrincipal(amount, rate, per_year, count)
                                                : ComputeInstallment(amount, rate, per_year, count);
}

// payment and principal: the two texts of the command, one per line, or
// with --json both texts and the doubles behind them.
void Answers(const Request& request, Output& out) {
  MemoryFields fields = Fields(request);
  const bool payment = request.command == Command::kPayment;
  if (payment) {
    CalcPayment(fields);
  } else {
    CalcPrincipal(fields);
  }
  const std::string& amount = fields.Text(payment ? IDC_PAYMENT_AMOUNT : IDC_PRINCIPAL);
  const std::string& total = fields.Text(IDC_TOTAL_REPAYMENT);
  if (request.format != Format::kJson) {
    out.Write(amount);
    out.Write('\n');
    out.Write(total);
    out.Write('\n');
    return;
  }
  // The texts are the command's; the values are the ones behind them.
  const LoanResult result = Compute(request);
  out.Write(payment ? R"({"instalment":{"text":")" : R"({"principal":{"text":")");
  out.Write(amount);
  out.Write(R"(","value":)");
  out.Write(JsonNumber(result.amount));
  out.Write(R"(},"total":{"text":")");
  out.Write(total);
  out.Write(R"(","value":)");
  out.Write(JsonNumber(result.total));
  out.Write("}}\n");
}

TableWidths Widths(const Loan& loan, const TableHeadings& headings) {
  TableWidths widths{0, 0};
  for (std::string_view h : {headings.number, headings.totals}) {
    widths.number = std::max(widths.number, DisplayWidth(h));
  }
  widths.number = std::max(widths.number, std::to_string(loan.count).size());
  for (std::string_view h :
       {headings.installment, headings.interest, headings.principal, headings.balance}) {
    widths.amount = std::max(widths.amount, DisplayWidth(h));
  }
  // The widest amounts are among the principal, the instalment and the
  // total repaid, which is close to COUNT instalments.
  const double total = static_cast<double>(loan.count) * loan.installment;
  for (double v : {loan.principal, loan.installment, total, -total}) {
    widths.amount = std::max(widths.amount, FormatAmount(v).size());
  }
  return widths;
}

int Schedule(const Request& request, Language language, Output& out, Output& err) {
  Loan loan{};
  loan.principal = ParseDecimalField(request.amount);
  loan.annual_rate = ParseDecimalField(request.rate);
  loan.rate_text = request.rate;
  loan.per_year = request.per_year_value;
  loan.count = request.count_value;
  loan.installment = Compute(request).amount;

  std::optional<YenFloorSchedule> yen_floor;
  if (request.rounding == Rounding::kYenFloor) {
    YenFloorProblem problem{};
    yen_floor = YenFloorSchedule::Make(loan, &problem);
    if (!yen_floor) {
      err.Write(YenFloorProblemText(language, problem));
      err.Flush();
      return kExitUsage;
    }
  } else if (!std::isfinite(loan.installment)) {
    err.Write(NotFiniteText(language, FormatAmount(loan.installment)));
    err.Flush();
    return kExitUsage;
  }

  const std::unique_ptr<ScheduleWriter> writer = MakeScheduleWriter(
      request.format, request.rounding, language, Widths(loan, Headings(language)), out);
  writer->Begin();
  const std::optional<ScheduleTotals> totals =
      yen_floor ? yen_floor->Run(*writer) : RunExactSchedule(loan, *writer);
  if (totals) {
    writer->End(*totals);
  }
  return Finish(out, err, language, kExitOk);
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  const Language language = UserLanguage();
  Output out(Stream::kOut);
  Output err(Stream::kErr);
  const Parsed parsed = ParseCommandLine(args);
  switch (parsed.kind) {
    case Parsed::kHelp:
      out.Write(HelpText(language));
      return Finish(out, err, language, kExitOk);
    case Parsed::kVersion:
      out.Write(VersionText());
      return Finish(out, err, language, kExitOk);
    case Parsed::kError:
      err.Write(UsageErrorText(language, parsed.error));
      err.Flush();
      return kExitUsage;
    case Parsed::kRun:
      break;
  }
  if (parsed.request.command == Command::kSchedule) {
    return Schedule(parsed.request, language, out, err);
  }
  Answers(parsed.request, out);
  return Finish(out, err, language, kExitOk);
}

}  // namespace tovel::cli
