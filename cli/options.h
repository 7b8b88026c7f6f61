// The options of tovel-calc, one row each: its name, the commands it applies
// to, how its value is read, what the value may be (in English and
// Japanese), its help, and the options it needs or excludes. The table
// drives the reading of the command line (cli/arguments.cpp), its refusals
// and the help text (cli/messages.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cli/arguments.h"
#include "plan/rounding.h"

namespace tovel::cli {

enum class OptionId {
  kNone,
  kJson,
  kRounding,
  kFormat,
  kInstallment,
  kMethod,
  kBonusShare,
  kBonusInstallment,
  kBonusMonths,
  kFirstMonth,
  kPrepay,
  kRatio,
  kOtherRepayments,
  kUnit,
  kYears,
  kStart,
  kRateFrom,
  kDue,
  kBalloon,
  kReview,
  kHelp,
  kVersion,
};

// A set of commands, one bit each.
using CommandSet = uint8_t;
constexpr CommandSet Bit(Command command) {
  return static_cast<CommandSet>(1u << static_cast<unsigned>(command));
}
constexpr bool Contains(CommandSet set, Command command) {
  return (set & Bit(command)) != 0;
}

// Reads an option's value into the request; false, with fault set, when the
// value is refused.
using OptionReader = bool (*)(std::string_view value, Request& request, OptionFault& fault);

// One of two options that must be given as well (the second may be kNone).
struct Needs {
  OptionId option = OptionId::kNone;
  OptionId alternative = OptionId::kNone;
};

// An option that cannot be given as well: always, or when `when` holds for
// the request as read.
struct Excludes {
  OptionId option = OptionId::kNone;
  bool (*when)(const Request& request) = nullptr;
};

struct OptionSpec {
  OptionId id;
  std::string_view name;        // "--format"
  std::string_view short_name;  // "-h"; mostly none
  std::string_view value_name;  // in the help: "table|csv|json"; none: takes no value
  CommandSet commands;          // none: --help and --version, which stand alone
  OptionReader read;            // also for an option without a value
  // May be given more than once, each value taken; otherwise once, or again
  // with the same value only.
  bool repeatable;
  // An option that is another one's value (--json is --format json): the
  // two are the one option for the once rule.
  OptionId same_as;
  std::string_view same_value;
  Bilingual values;  // what the value may be, for messages
  Bilingual help;    // the lines of its help, after the commands it applies to
  std::array<Needs, 2> needs;
  std::array<Excludes, 2> excludes;
};

std::span<const OptionSpec> Options();
const OptionSpec& SpecOf(OptionId id);
// The option of this name (or short name), or nothing.
const OptionSpec* FindOption(std::string_view name);

// A rounding policy: a preset's name (plan/rounding.h), or the policy as
//   instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]
// with MODE none, floor, nearest or ceiling and UNIT 0.01, 1 (the default)
// or 100, in any order, each part at most once, instalment and interest
// both given. Nothing, with fault set, otherwise.
std::optional<plan::RoundingPolicy> ReadRounding(std::string_view text, OptionFault& fault);

// A row as an option's value names it (--prepay's and --rate-from's ROW): a whole number
// from 1 to 2147483647, or a year-month YYYY-MM, the row falling in it once
// --start dates the rows (ResolveRow). False, with fault set (its part the
// text; an empty text is of kind `empty`), when it is neither.
bool ReadRowRef(std::string_view text, Request::RowRef& at, OptionFault& fault,
                OptionFault::Kind empty);

// Gives a row named by its year-month its number on the request's calendar;
// false, with fault set, when the rows are not dated or no row falls in it.
bool ResolveRow(Request::RowRef& at, const Request& request, OptionFault& fault);

// The help of each rounding preset, by its name; nothing for a name without.
std::optional<Bilingual> PresetHelp(std::string_view name);

}  // namespace tovel::cli
