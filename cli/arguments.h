// The command line of tovel-calc, read strictly: every argument must be a
// complete number of its kind, with nothing before or after it. The values
// themselves are not computed here: an accepted text goes to the calculator's
// own field readers unchanged, so it means exactly what it means in a field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/rounding.h"
#include "plan/schedule.h"

namespace tovel::cli {

// A positional argument: what it is (its name in messages and help).
// kAmount is the principal (payment, schedule, count, rate) or the
// instalment (principal); kInstallment the instalment of count and rate.
enum class Arg { kAmount, kRate, kPerYear, kCount, kInstallment };

enum class Command { kPayment, kPrincipal, kSchedule, kCount, kRate };
enum class Format { kTable, kCsv, kJson };

// What a valid command line asks for. The texts are the arguments exactly as
// given; they have passed the strict readers below. Each command has four
// positional arguments: payment, principal and schedule AMOUNT RATE
// PER-YEAR COUNT; count PRINCIPAL RATE PER-YEAR INSTALMENT; rate PRINCIPAL
// INSTALMENT PER-YEAR COUNT (the texts a command does not have are empty).
struct Request {
  Command command = Command::kPayment;
  std::string amount;
  std::string rate;
  std::string per_year;
  std::string count;
  std::string installment;  // count, rate; schedule with --instalment
  Format format = Format::kTable;
  // --rounding: the policy, and the name it was given by (a preset's name
  // or the policy as written).
  plan::RoundingPolicy policy;
  std::string rounding = "exact";
  plan::Method method = plan::Method::kLevel;
  // --bonus-share / --bonus-instalment texts, --bonus-months, --first-month.
  std::string bonus_share;
  std::string bonus_installment;
  int32_t bonus_months[2] = {0, 0};
  int32_t first_month = 0;  // 0: not given
  struct Prepay {
    int32_t row;
    std::string amount;
    plan::PrepayEffect effect;
  };
  std::vector<Prepay> prepayments;  // in row order
};

// Why a command line was refused. `text` is the offending argument or option
// value (for kMissingArgument nothing), `arg` the positional argument
// concerned, `option` the option and `other` a second one it conflicts with.
struct UsageError {
  enum Kind {
    kMissingCommand,
    kUnknownCommand,
    kUnknownOption,
    kOptionNotForCommand,
    kOptionNeedsValue,
    kBadOptionValue,
    kConflictingOptions,  // option and other cannot be used together
    kOptionNeedsOther,    // option needs other (or its alternative) as well
    kVersionNotAlone,     // --version with other arguments
    kMissingArgument,
    kExtraArgument,
    kNotNumber,       // a decimal argument outside the number grammar
    kTooLong,         // more than a field can hold
    kNotWholeNumber,  // a count outside the integer grammar
    kNegative,        // a count with a minus sign
    kTooLarge,        // a count above 2^31 - 1
    kTooSmall,        // a count or per-year of 0 where one is needed
  };
  Kind kind = kMissingCommand;
  Command command = Command::kPayment;
  Arg arg = Arg::kAmount;
  std::string text;
  std::string option;  // the option, for the option kinds
  std::string other;
};

// What the command line asks for: a calculation, the help text, the version.
struct Parsed {
  enum Kind { kRun, kHelp, kVersion, kError };
  Kind kind = kRun;
  Request request;
  UsageError error;
};

// Reads argv[1..] (argv[0] excluded). Options may stand anywhere, before
// the command as after it, as "--name value" or "--name=value"; "--" ends
// them; an argument starting with "-" and then a digit or "." is a number,
// not an option. --help / -h wins over everything else on the line;
// --version must stand alone.
Parsed ParseCommandLine(const std::vector<std::string>& args);

// The longest argument a field holds: the dialog reads at most 1023 bytes.
constexpr std::size_t kMaxArgumentLength = 1023;

// Whether text is, in full, a number as the decimal fields read it:
//   [+-] (digits [. [digits]] | . digits) [(e|E|d|D) [+-] digits]
bool IsStrictDecimal(std::string_view text);

// A count: [+] digits, at most 2^31 - 1. Returns the value, or the reason
// it is refused (kNotWholeNumber, kNegative, kTooLarge) in why.
std::optional<int32_t> ReadStrictCount(std::string_view text, UsageError::Kind& why);

// A rounding policy: a preset's name (plan/rounding.h), or the policy as
//   instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]
// with MODE none, floor, nearest or ceiling and UNIT 0.01, 1 (the default)
// or 100, in any order, each part at most once, instalment and interest
// both given.
std::optional<plan::RoundingPolicy> ReadRounding(std::string_view text);

}  // namespace tovel::cli
