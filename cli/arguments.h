// The command line of tovel-calc, read strictly: every argument must be a
// complete number of its kind (arith/strict_field.h), with nothing before or
// after it. The values themselves are not computed here: an accepted text
// goes to the calculator's own field readers unchanged, so it means exactly
// what it means in a field. The commands and their arguments are the tables
// here; the options are the table of cli/options.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arith/strict_field.h"
#include "plan/borrow.h"
#include "plan/calendar.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "texts/language.h"

namespace tovel::cli {

// A text in both languages.
struct Bilingual {
  std::string_view english;
  std::string_view japanese;
  std::string_view In(Language language) const {
    return language == Language::kJapanese ? japanese : english;
  }
};

enum class Command { kPayment, kPrincipal, kSchedule, kCount, kRate, kBorrow };
enum class Format { kTable, kCsv, kJson };

// A positional argument: what it is.
enum class Arg { kPrincipal, kInstallment, kRate, kPerYear, kCount, kIncome };

// What a valid command line asks for. The texts are the arguments exactly as
// given; they have passed the strict readers. Each command has four
// positional arguments (Commands() says which); the texts a command does not
// have are empty.
struct Request {
  Command command = Command::kPayment;
  std::string amount;  // the principal, the instalment of principal, the income of borrow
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
  // --years: the term in years, which gives COUNT (the text then holds
  // years x PER-YEAR); empty: COUNT is given.
  std::string years;
  // --start: the year-month of row 1, and the calendar it gives the rows
  // once PER-YEAR and COUNT are known; nothing: the rows are not dated.
  std::optional<plan::YearMonth> start;
  std::optional<plan::Calendar> calendar;
  // A row as an option names it: its number, or the year-month it falls in
  // (with --start), which becomes its number once the command line is read.
  struct RowRef {
    int32_t row = 0;
    std::optional<plan::YearMonth> month;
    std::string text;  // as given
  };
  struct Prepay {
    RowRef at;
    std::string amount;
    plan::PrepayEffect effect;
    std::string value;  // the option's whole value, for messages
  };
  std::vector<Prepay> prepayments;  // in row order, one row's in the order given
  // --rate-from: from row `at` on the annual rate is `rate` (its text as
  // given), in the order given.
  struct RateFrom {
    RowRef at;
    std::string rate;
    std::string value;  // the option's whole value, for messages
  };
  std::vector<RateFrom> rate_changes;
  // borrow: --ratio (a percentage or a rule's name), --other-repayments
  // (empty: none), --unit.
  std::string ratio = "flat35";
  std::string other_repayments;
  plan::BorrowUnit unit = plan::BorrowUnit::kTenThousand;
  // --due: when each instalment falls due in its period; --balloon: what
  // is owed after the last level instalment, as given (empty: none).
  plan::Due due = plan::Due::kEnd;
  std::string balloon;
  // --review: instalment reviews of a variable-rate loan, and the option as
  // given (for messages).
  plan::Review review = plan::Review::kNone;
  std::string review_text;
};

// The commands, one row each: everything the program knows of a command.
struct CommandSpec {
  Command command;
  std::string_view name;
  // The positional arguments in order, and the text of the request each goes to.
  struct Positional {
    Arg arg;
    std::string Request::*text;
  };
  std::array<Positional, 4> args;
  // The least PER-YEAR and COUNT: a schedule, a count and a rate need at
  // least one repayment, and one a year.
  int32_t least_count;
  Bilingual purpose;  // what a count below least_count is too small for
  Bilingual help;     // what it prints, for --help
};
std::span<const CommandSpec> Commands();
const CommandSpec& SpecOf(Command command);

// The positional arguments: their names in help and messages, whether they
// are decimals (or counts), and their help.
struct ArgSpec {
  Arg arg;
  std::string_view name;           // PRINCIPAL
  std::string_view japanese_name;  // 元金 (PRINCIPAL)
  bool decimal;
  Bilingual help;
};
const ArgSpec& SpecOf(Arg arg);

// Why an option's value is refused, beyond "not one of its values": the
// part of the value concerned, as given, and what is wrong with it.
struct OptionFault {
  enum Kind {
    kForm,             // not of the option's form: only its values say more
    kNotNumber,        // part is not a number
    kNotWholeNumber,   // part is not a whole number
    kTooLong,          // part is longer than a field holds
    kNegativeAmount,   // the amount part is negative
    kAmountNotAbove0,  // the amount part is 0 or less
    kAmountNotFinite,  // the amount part is too large for a double
    kShareNotAbove0,   // the share part is 0 or less
    kShareAbove100,    // the share part is above 100
    kNotMonth,         // part is not a month from 1 to 12
    kSameMonths,       // the two months are one
    kMissingRow,       // ROW is empty
    kRowZero,          // ROW is 0
    kRowNegative,      // ROW (part) is negative
    kRowTooLarge,      // ROW (part) is above 2^31 - 1
    kMissingAmount,    // AMOUNT is empty
    kNotEffect,        // part is neither shorten nor reduce
    kNotRoundingPart,  // part is not instalment=, interest= or last=
    kNotMode,          // part is not a rounding mode
    kNotUnit,          // part is not a rounding unit
    kPartTwice,        // the part named part is given twice
    kTrailingComma,    // the policy ends with a comma
    kMissingParts,     // instalment= or interest= is missing
    kNotLast,          // part is neither clears nor level
    kNotRatio,         // part is neither a number nor a rule's name
    kNotYearMonth,     // part is not a year-month YYYY-MM
    kMonthNotDated,    // part is a year-month, and no --start dates the rows
    kMonthNotRow,      // no row falls in the year-month part (before --start, or between rows)
    kYearsTooMany,     // part years at PER-YEAR are more than 2147483647 repayments
    kMissingRate,      // RATE is empty
  };
  Kind kind = kForm;
  std::string part;
};

// Why a command line was refused. `text` is the offending argument or option
// value (for kMissingArgument nothing), `arg` the positional argument
// concerned, `option` the option and `other` a second one it conflicts with
// or needs (or `alternative` instead).
struct UsageError {
  enum Kind {
    kMissingCommand,
    kUnknownCommand,
    kSecondCommand,  // text: a command name among the arguments of another
    kUnknownOption,
    kOptionNotForCommand,
    kOptionNeedsValue,
    kOptionTakesNoValue,
    kBadOptionValue,        // fault: why
    kOptionGivenTwice,      // the option again, with another value: text, then other_text
    kContradictingOptions,  // option (standing for the value other_text of other) and other
    kConflictingOptions,    // option and other cannot be used together
    kOptionNeedsOther,      // option needs other (or alternative) as well
    kVersionNotAlone,       // --version with other arguments
    kMissingArgument,
    kExtraArgument,
    kBadArgument,    // a positional argument the strict readers refuse: problem
    kCountAndYears,  // COUNT (text) given, and --years (option) as well
    kNotDated,       // --start (option) for rows that cannot be dated: calendar,
                     // with PER-YEAR (text) or the month row COUNT would fall in (other_text)
  };
  Kind kind = kMissingCommand;
  Command command = Command::kPayment;
  Arg arg = Arg::kPrincipal;
  std::string text;
  std::string option;  // the option, for the option kinds
  std::string other;
  std::string other_text;
  std::string alternative;
  StrictProblem problem = StrictProblem::kEmpty;
  OptionFault fault;
  plan::CalendarProblem calendar = plan::CalendarProblem::kPerYearNotDivisor;
};

// What the command line asks for: a calculation, the help text, the version.
struct Parsed {
  enum Kind { kRun, kHelp, kVersion, kError };
  Kind kind = kRun;
  Request request;
  UsageError error;
};

namespace internal {

// The row of a table whose `key` is `value` (every key of the tables here
// has its row).
template <typename Row, typename Key>
const Row& RowOf(std::span<const Row> rows, Key Row::*key, Key value) {
  for (const Row& row : rows) {
    if (row.*key == value) {
      return row;
    }
  }
  return rows.front();
}

}  // namespace internal

// Reads argv[1..] (argv[0] excluded). Options may stand anywhere, before
// the command as after it, as "--name value" or "--name=value"; "--" ends
// them; an argument starting with "-" and then a digit or "." is a number,
// not an option. With --years a command takes COUNT from it and has three
// positional arguments. --help / -h wins over everything else on the line;
// --version must stand alone. An option other than --prepay and --rate-from is given once;
// given again it must have the same value (the same text; --json is
// --format json).
Parsed ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tovel::cli
