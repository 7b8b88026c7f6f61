// Fuzzes tovel-calc's whole run on arbitrary command lines: the bytes are
// split into arguments at zero bytes, the first byte choosing the language.
// Every line must give an answer (status 0, something on standard output,
// nothing on standard error but a rate's note) or a clear refusal (status
// 2, a message on standard error and nothing on standard output), never a
// crash or a hang. Counts and repayments are kept small enough that every
// answer is quick: a line asking for more than kMaxRows rows is only read,
// not run.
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

tovel::cli::WriteResult Record(tovel::cli::Stream stream, const char* data, std::size_t size,
                               int&) {
  (stream == tovel::cli::Stream::kOut ? out_text : err_text).append(data, size);
  return tovel::cli::WriteResult::kOk;
}

std::string NoError(int) {
  return "no error";
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "%s\nstdout: %s\nstderr: %s\n", what, out_text.c_str(), err_text.c_str());
    std::abort();
  }
}

constexpr int32_t kMaxRows = 5000;

// Whether a parsed line is quick to run: few rows, and for count answers an
// instalment that is not far below the principal.
bool Quick(const tovel::cli::Parsed& parsed) {
  using tovel::cli::Command;
  if (parsed.kind != tovel::cli::Parsed::kRun) {
    return true;
  }
  const tovel::cli::Request& r = parsed.request;
  const auto small = [](const std::string& text) {
    return tovel::ParseIntegerField(text) <= kMaxRows;
  };
  switch (r.command) {
    case Command::kPayment:
    case Command::kPrincipal:
    case Command::kRate:
      return small(r.count);
    case Command::kSchedule:
      return small(r.count);
    case Command::kCount: {
      // Rows are at most about PRINCIPAL / (INSTALMENT - first interest):
      // keep the principal small against the instalment.
      const double p = tovel::ParseDecimalField(r.amount);
      const double a = tovel::ParseDecimalField(r.installment);
      return a > 0 && p >= 0 && p / a < kMaxRows / 2;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size > 600) {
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
  if (!Quick(parsed)) {
    return 0;
  }
  out_text.clear();
  err_text.clear();
  const int status = tovel::cli::Run(args, {language, Record, NoError});
  Check(status == 0 || status == 2, "status neither 0 nor 2");
  if (status == 2) {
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
