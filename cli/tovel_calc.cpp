#include "cli/tovel_calc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "arith/field_value.h"
#include "cli/arguments.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/schedule.h"
#include "cli/writers.h"
#include "commands/calc_commands.h"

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

// The calculator's command for the request's four texts, as its fields
// would hold them.
Answer Calculate(const Request& request) {
  const FieldTexts texts{request.amount, request.rate, request.per_year, request.count};
  return request.command == Command::kPrincipal ? Principal(texts) : Payment(texts);
}

// payment and principal: the two texts of the command, one per line, or
// with --json both texts and the doubles behind them.
void Answers(const Request& request, Output& out) {
  const Answer answer = Calculate(request);
  if (request.format != Format::kJson) {
    out.Write(answer.amount.text);
    out.Write('\n');
    out.Write(answer.total.text);
    out.Write('\n');
    return;
  }
  out.Write(request.command == Command::kPayment ? R"({"instalment":{"text":")"
                                                 : R"({"principal":{"text":")");
  out.Write(answer.amount.text);
  out.Write(R"(","value":)");
  out.Write(JsonNumber(answer.amount.value));
  out.Write(R"(},"total":{"text":")");
  out.Write(answer.total.text);
  out.Write(R"(","value":)");
  out.Write(JsonNumber(answer.total.value));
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
  const Answer answer = Calculate(request);
  Loan loan{};
  loan.principal = answer.inputs.amount;
  loan.annual_rate = answer.inputs.annual_rate;
  loan.rate_text = request.rate;
  loan.per_year = answer.inputs.per_year;
  loan.count = answer.inputs.count;
  loan.installment = answer.amount.value;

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
