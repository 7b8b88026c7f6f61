// Fuzzes tovel-calc's whole run on arbitrary command lines: the bytes are
// split into arguments at zero bytes, the first byte choosing the language.
// Every line must give an answer (status 0, something on standard output,
// nothing on standard error but a rate's note), a clear refusal (status 2, a
// message on standard error and nothing on standard output), or, where its
// output passed the budget, the stop of a reader that went away (status
// 141, nothing on standard error); never a crash or a hang.
//
// Any count up to 2^31 - 1 is run. The budget keeps each run short without
// hiding a count: once kOutputBudget bytes have arrived, standard output
// reports its reader gone at the next write, as `| head -c` does, so a
// schedule stops after its first rows however many it has; what cannot stop early (the
// repayment loop behind an answer, which runs up to COUNT passes; the rows
// that count and rate work through) is estimated from the texts, and a line
// estimated at more than kWorkBudget steps is only read, not run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arith/field_value.h"
#include "cli/arguments.h"
#include "cli/tovel_calc.h"

namespace {

std::string out_text;
std::string err_text;
bool out_stopped = false;

constexpr std::size_t kOutputBudget = 16 * 1024;

tovel::cli::WriteResult Record(tovel::cli::Stream stream, const char* data, std::size_t size,
                               int&) {
  if (stream == tovel::cli::Stream::kErr) {
    err_text.append(data, size);
    return tovel::cli::WriteResult::kOk;
  }
  if (out_text.size() >= kOutputBudget) {
    out_stopped = true;
    return tovel::cli::WriteResult::kClosed;
  }
  out_text.append(data, size);
  return tovel::cli::WriteResult::kOk;
}

std::string NoError(int) {
  return "no error";
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "%s\nstdout: %.2000s\nstderr: %.2000s\n", what, out_text.c_str(),
                 err_text.c_str());
    std::abort();
  }
}

// About 50 ms of the loop's passes or of count's rows under the sanitizers.
constexpr double kWorkBudget = 2e7;

// The passes of the repayment loop for COUNT repayments at RATE % a year:
// it ends early once the discount factor's powers leave the range of a
// double, after about 1,500 / |ln(1 + rate per repayment)| passes (the
// range spans e^-745 to e^709); a rate of 0 needs none.
double LoopPasses(const tovel::cli::Request& r) {
  const double count = static_cast<double>(tovel::ParseIntegerField(r.count));
  const double per_year = static_cast<double>(tovel::ParseIntegerField(r.per_year));
  const double rate = tovel::ParseDecimalField(r.rate);
  if (!std::isfinite(rate) || rate == 0 || per_year <= 0) {
    return 0;
  }
  const double step = std::fabs(std::log1p(rate / (100 * per_year)));
  return std::isfinite(step) && step > 0 ? std::fmin(count, 1500 / step) : 0;
}

// The work a parsed line takes that the output budget does not stop.
double Work(const tovel::cli::Parsed& parsed) {
  using tovel::cli::Command;
  if (parsed.kind != tovel::cli::Parsed::kRun) {
    return 0;
  }
  const tovel::cli::Request& r = parsed.request;
  switch (r.command) {
    case Command::kPayment:
    case Command::kPrincipal:
      return LoopPasses(r);
    case Command::kSchedule: {
      // The instalment, once more for payments in advance or a balloon
      // (their own instalment) and for each prepayment that lowers it; with
      // bonus repayments the plan counts its bonus rows one row at a time
      // before the first row. Instalment reviews recompute it on every
      // review row (one each 5 x PER-YEAR rows), and a bonus part's own
      // instalment on one bonus row as often.
      const bool bonus = !r.bonus_share.empty() || !r.bonus_installment.empty();
      const bool terms = r.due == tovel::plan::Due::kStart || !r.balloon.empty();
      const double per_year = static_cast<double>(tovel::ParseIntegerField(r.per_year));
      const double reviews = r.review == tovel::plan::Review::kNone || per_year <= 0
                                 ? 0
                                 : static_cast<double>(tovel::ParseIntegerField(r.count)) /
                                       (5 * per_year) * (bonus ? 2 : 1);
      return LoopPasses(r) *
                 (static_cast<double>(1 + (terms ? 1 : 0) + r.prepayments.size()) + reviews) +
             (bonus ? static_cast<double>(tovel::ParseIntegerField(r.count)) : 0);
    }
    case Command::kCount: {
      // Rows are at most about PRINCIPAL / (INSTALMENT - first interest):
      // the principal against the instalment.
      const double p = tovel::ParseDecimalField(r.amount);
      const double a = tovel::ParseDecimalField(r.installment);
      return a > 0 && p >= 0 ? p / a * 2 : kWorkBudget * 2;
    }
    case Command::kRate:
      // A search of some 64 steps, each a loop of up to COUNT passes.
      return 64 * static_cast<double>(tovel::ParseIntegerField(r.count));
    case Command::kBorrow:
      // The principal of one instalment.
      return LoopPasses(r);
  }
  return kWorkBudget * 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const tovel::Language language =
      data[0] % 2 == 0 ? tovel::Language::kEnglish : tovel::Language::kJapanese;
  std::vector<std::string> args(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (args.size() == 1 && args[0].empty()) {
    args.clear();
  }
  const tovel::cli::Parsed parsed = tovel::cli::ParseCommandLine(args);
  if (!(Work(parsed) <= kWorkBudget)) {
    return 0;
  }
  out_text.clear();
  err_text.clear();
  out_stopped = false;
  const int status = tovel::cli::Run(args, {language, Record, NoError});
  Check(status == 0 || status == 2 || status == tovel::cli::kExitClosed,
        "status neither 0, 2 nor 141");
  Check((status == tovel::cli::kExitClosed) == out_stopped,
        "status 141 without its reader gone, or a gone reader not reported");
  if (status == tovel::cli::kExitClosed) {
    Check(err_text.empty(), "a message when the reader went away");
    Check(out_text.size() >= kOutputBudget, "stopped before the budget");
  } else if (status == 2) {
    Check(out_text.empty(), "output on stdout with a refusal");
    Check(!err_text.empty(), "a refusal without a message");
    Check(err_text.rfind("tovel-calc: ", 0) == 0, "a message without the program's name");
  } else {
    Check(!out_text.empty(), "an answer without output");
    const bool rate_note = parsed.kind == tovel::cli::Parsed::kRun &&
                           parsed.request.command == tovel::cli::Command::kRate;
    Check(err_text.empty() || rate_note, "a message with an answer");
  }
  return 0;
}
