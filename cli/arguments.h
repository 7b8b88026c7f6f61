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

namespace tovel::cli {

// The four positional arguments, in command-line order; kAmount is the
// principal (payment, schedule) or the instalment (principal).
enum class Arg { kAmount, kRate, kPerYear, kCount };

enum class Command { kPayment, kPrincipal, kSchedule };
enum class Rounding { kExact, kYenFloor };
enum class Format { kTable, kCsv, kJson };

// What a valid command line asks for. The texts are the arguments exactly as
// given; they have passed the strict readers below.
struct Request {
  Command command = Command::kPayment;
  std::string amount;
  std::string rate;
  std::string per_year;
  std::string count;
  int32_t count_value = 0;     // COUNT as a number
  int32_t per_year_value = 0;  // PER-YEAR as a number
  Rounding rounding = Rounding::kExact;
  Format format = Format::kTable;  // schedule; payment and principal: kTable or kJson
};

// Why a command line was refused. `text` is the offending argument or option
// (for kMissingArgument nothing), `arg` the positional argument concerned.
struct UsageError {
  enum Kind {
    kMissingCommand,
    kUnknownCommand,
    kUnknownOption,
    kOptionNotForCommand,
    kOptionNeedsValue,
    kBadOptionValue,
    kMissingArgument,
    kExtraArgument,
    kNotNumber,       // a decimal argument outside the number grammar
    kTooLong,         // more than a field can hold
    kNotWholeNumber,  // a count outside the integer grammar
    kNegative,        // a count with a minus sign
    kTooLarge,        // a count above 2^31 - 1
    kTooSmall,        // a schedule's count or per-year of 0
  };
  Kind kind = kMissingCommand;
  Command command = Command::kPayment;
  Arg arg = Arg::kAmount;
  std::string text;
  std::string option;  // the option, for the option kinds
};

// What the command line asks for: a calculation, the help text, the version.
struct Parsed {
  enum Kind { kRun, kHelp, kVersion, kError };
  Kind kind = kRun;
  Request request;
  UsageError error;
};

// Reads argv[1..] (argv[0] excluded). Options may stand anywhere after the
// command, as "--name value" or "--name=value"; "--" ends them; an argument
// starting with "-" and then a digit or "." is a number, not an option.
// --help / -h and --version win over everything else on the line.
Parsed ParseCommandLine(const std::vector<std::string>& args);

// The longest argument a field holds: the dialog reads at most 1023 bytes.
constexpr std::size_t kMaxArgumentLength = 1023;

// Whether text is, in full, a number as the decimal fields read it:
//   [+-] (digits [. [digits]] | . digits) [(e|E|d|D) [+-] digits]
bool IsStrictDecimal(std::string_view text);

// A count: [+] digits, at most 2^31 - 1. Returns the value, or the reason
// it is refused (kNotWholeNumber, kNegative, kTooLarge) in why.
std::optional<int32_t> ReadStrictCount(std::string_view text, UsageError::Kind& why);

}  // namespace tovel::cli
