#include "cli/arguments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "arith/field_value.h"
#include "cli/options.h"

namespace tovel::cli {
namespace {

constexpr CommandSpec::Positional kPrincipal{Arg::kPrincipal, &Request::amount};
constexpr CommandSpec::Positional kRate{Arg::kRate, &Request::rate};
constexpr CommandSpec::Positional kPerYear{Arg::kPerYear, &Request::per_year};
constexpr CommandSpec::Positional kCount{Arg::kCount, &Request::count};

const CommandSpec kCommands[] = {
    {Command::kPayment,
     "payment",
     {kPrincipal, kRate, kPerYear, kCount},
     0,
     {},
     {"prints the instalment and the total repaid, one per line,\n"
      "exactly as the calculator's \"返済額計算\" writes them",
      "1回あたり返済額と総返済額を、電卓の「返済額計算」が書くとおりに\n"
      "1行ずつ出力します"}},
    {Command::kPrincipal,
     "principal",
     {{{Arg::kInstallment, &Request::amount}, kRate, kPerYear, kCount}},
     0,
     {},
     {"prints the principal that INSTALMENT repays and the total\n"
      "repaid, as \"元金計算\" writes them",
      "INSTALMENT で返済できる元金と総返済額を、「元金計算」が書く\n"
      "とおりに出力します"}},
    {Command::kSchedule,
     "schedule",
     {kPrincipal, kRate, kPerYear, kCount},
     1,
     {"a schedule", "返済予定表"},
     {"prints one row per instalment (number, instalment, interest,\n"
      "principal part, balance after it), then the totals, also as\n"
      "lenders quote them (the interest as total repaid less the\n"
      "principal, the total with prepayments); the table also the\n"
      "term in years and months",
      "返済1回ごとに1行 (回、返済額、利息、元金充当額、返済後の残高)\n"
      "と、最後に合計を出力します (金融機関の示し方の、総返済額 − 元金\n"
      "としての利息と、繰上返済を含む総返済額も)。表では返済期間\n"
      "(年と月) も示します"}},
    {Command::kCount,
     "count",
     {{kPrincipal, kRate, kPerYear, {Arg::kInstallment, &Request::installment}}},
     1,
     {"a count", "返済回数の計算"},
     {"prints how many repayments INSTALMENT takes and the last one;\n"
      "the table also the term in years and months",
      "INSTALMENT で返済し終えるまでの回数と最終回の返済額を出力します。\n"
      "表では返済期間 (年と月) も示します"}},
    {Command::kRate,
     "rate",
     {{kPrincipal, {Arg::kInstallment, &Request::installment}, kPerYear, kCount}},
     1,
     {"a rate", "金利の計算"},
     {"prints the shortest annual rate at which payment prints\n"
      "INSTALMENT, and the instalment printed at that rate",
      "payment が INSTALMENT を出力する最も短い年利と、その年利での\n"
      "返済額を出力します"}},
    {Command::kBorrow,
     "borrow",
     {{{Arg::kIncome, &Request::amount}, kRate, kPerYear, kCount}},
     1,
     {"a borrowable amount", "借入可能額の計算"},
     {"prints how much can be borrowed at the screening rate RATE:\n"
      "the principal whose instalment keeps all repayments within\n"
      "the ratio of INCOME (--ratio), truncated to --unit",
      "審査金利 RATE で借りられる額 (借入可能額) を出力します: すべての\n"
      "返済が年収 INCOME の返済負担率 (--ratio) に収まる返済額の元金を\n"
      "--unit 単位で切り捨てた額です"}},
};

constexpr ArgSpec kArgs[] = {
    {Arg::kPrincipal, "PRINCIPAL", "元金 (PRINCIPAL)", true, {"amount borrowed, yen", "元金 (円)"}},
    {Arg::kInstallment,
     "INSTALMENT",
     "1回あたり返済額 (INSTALMENT)",
     true,
     {"amount of each repayment, yen", "1回あたり返済額 (円)"}},
    {Arg::kRate,
     "RATE",
     "年利 (RATE)",
     true,
     {"annual interest rate, percent (12 means 12 %)", "年利 (%。12 は 12 %)"}},
    {Arg::kPerYear,
     "PER-YEAR",
     "年間返済回数 (PER-YEAR)",
     false,
     {"repayments per year", "年間返済回数"}},
    {Arg::kCount,
     "COUNT",
     "総返済回数 (COUNT)",
     false,
     {"total number of repayments", "総返済回数"}},
    {Arg::kIncome,
     "INCOME",
     "年収 (INCOME)",
     true,
     {"annual income before tax, yen", "税込年収 (円)"}},
};

// An argument that is a number, not an option: "-5", "-.5", "-" alone.
bool LooksLikeOption(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') {
    return false;
  }
  return !(IsFieldDigit(arg[1]) || arg[1] == '.');
}

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& c : kCommands) {
    if (c.name == name) {
      return &c;
    }
  }
  return nullptr;
}

UsageError Error(UsageError::Kind kind, Command command, std::string text = {},
                 std::string option = {}, std::string other = {}) {
  UsageError e;
  e.kind = kind;
  e.command = command;
  e.text = std::move(text);
  e.option = std::move(option);
  e.other = std::move(other);
  return e;
}

// An option as it stands on the line: its name, and its value if it has one.
struct Given {
  std::string name;
  std::optional<std::string> value;
};

// Which options were given, and the first value of each (one slot for an
// option and those that are its values, as --json is --format json): a
// second, other value is refused, naming both.
class OnceRule {
 public:
  bool Check(const OptionSpec& spec, const Given& given, Command command, UsageError& error) {
    present_[static_cast<std::size_t>(spec.id)] = true;
    if (spec.repeatable) {
      return true;
    }
    const OptionId slot = spec.same_as != OptionId::kNone ? spec.same_as : spec.id;
    const std::string value =
        spec.same_as != OptionId::kNone ? std::string(spec.same_value) : given.value.value_or("");
    First& first = firsts_[static_cast<std::size_t>(slot)];
    if (first.spec == nullptr) {
      first = {&spec, value};
      return true;
    }
    if (first.value == value) {
      return true;
    }
    if (first.spec == &spec) {
      error = Error(UsageError::kOptionGivenTwice, command, first.value, std::string(spec.name));
      error.other_text = value;
      return false;
    }
    // An option and the one it is a value of: the one with the value is named second.
    const bool alias_first = first.spec->same_as != OptionId::kNone;
    const OptionSpec& alias = alias_first ? *first.spec : spec;
    const OptionSpec& real = alias_first ? spec : *first.spec;
    error = Error(UsageError::kContradictingOptions, command, {}, std::string(alias.name),
                  std::string(real.name));
    error.other_text = alias_first ? value : first.value;
    return false;
  }

  // Whether the option itself was given.
  bool Has(OptionId id) const { return present_[static_cast<std::size_t>(id)]; }

 private:
  struct First {
    const OptionSpec* spec = nullptr;
    std::string value;
  };
  static constexpr std::size_t kSlots = static_cast<std::size_t>(OptionId::kVersion) + 1;
  First firsts_[kSlots];
  bool present_[kSlots] = {};
};

// Applies one option to the request. Returns false with error set when the
// option does not apply, lacks its value or has one it does not take, or its
// value is refused.
bool ApplyOption(const OptionSpec& spec, const Given& given, Request& request, OnceRule& once,
                 UsageError& error) {
  const Command command = request.command;
  const std::string name(spec.name);
  if (spec.value_name.empty() && given.value) {
    error = Error(UsageError::kOptionTakesNoValue, command, *given.value, name);
    return false;
  }
  if (!Contains(spec.commands, command)) {
    error = Error(UsageError::kOptionNotForCommand, command, given.name, name);
    return false;
  }
  if (!spec.value_name.empty() && !given.value) {
    error = Error(UsageError::kOptionNeedsValue, command, {}, name);
    return false;
  }
  const std::string_view value = given.value ? std::string_view(*given.value) : std::string_view();
  OptionFault fault;
  if (!spec.read(value, request, fault)) {
    error = Error(UsageError::kBadOptionValue, command, std::string(value), name);
    error.fault = std::move(fault);
    return false;
  }
  return once.Check(spec, given, command, error);
}

// Options that cannot go together, then options that need another: each
// option's rules, in the table's order.
bool CheckCombinations(const Request& request, const OnceRule& given, UsageError& error) {
  const Command command = request.command;
  for (const OptionSpec& o : Options()) {
    if (!given.Has(o.id)) {
      continue;
    }
    for (const Excludes& x : o.excludes) {
      if (x.option != OptionId::kNone && given.Has(x.option) &&
          (x.when == nullptr || x.when(request))) {
        error = Error(UsageError::kConflictingOptions, command, {}, std::string(o.name),
                      std::string(SpecOf(x.option).name));
        return false;
      }
    }
  }
  for (const OptionSpec& o : Options()) {
    if (!given.Has(o.id)) {
      continue;
    }
    for (const Needs& n : o.needs) {
      const bool alternative = n.alternative != OptionId::kNone;
      if (n.option != OptionId::kNone && !given.Has(n.option) &&
          !(alternative && given.Has(n.alternative))) {
        error = Error(UsageError::kOptionNeedsOther, command, {}, std::string(o.name),
                      std::string(SpecOf(n.option).name));
        if (alternative) {
          error.alternative = SpecOf(n.alternative).name;
        }
        return false;
      }
    }
  }
  return true;
}

// Checks the four positional texts in order, the decimals first; the first
// refused one decides.
bool CheckPositionals(const Request& request, UsageError& error) {
  const CommandSpec& spec = SpecOf(request.command);
  for (const bool decimals : {true, false}) {
    for (const CommandSpec::Positional& p : spec.args) {
      if (SpecOf(p.arg).decimal != decimals || (p.arg == Arg::kCount && !request.years.empty())) {
        continue;
      }
      const std::string& text = request.*p.text;
      std::optional<StrictProblem> problem;
      if (decimals) {
        problem = StrictDecimalProblem(text);
      } else if (StrictProblem why{}; !ReadStrictCount(text, why, spec.least_count)) {
        problem = why;
      }
      if (problem) {
        error = Error(UsageError::kBadArgument, request.command, text);
        error.arg = p.arg;
        error.problem = *problem;
        return false;
      }
    }
  }
  return true;
}

// --years: COUNT is YEARS x PER-YEAR, at most 2147483647.
bool ReadTerm(Request& request, UsageError& error) {
  if (request.years.empty()) {
    return true;
  }
  const int64_t count =
      int64_t{ParseIntegerField(request.years)} * ParseIntegerField(request.per_year);
  if (count > std::numeric_limits<int32_t>::max()) {
    error = Error(UsageError::kBadOptionValue, request.command, request.years, "--years");
    error.fault = {OptionFault::kYearsTooMany, request.years};
    return false;
  }
  request.count = std::to_string(count);
  return true;
}

// --start: the calendar of rows 1 .. COUNT, then every row named by its
// year-month its number. A count is not known before it is answered: there
// the calendar is checked for its first row here, and for the last with the
// answer.
bool DateRows(Request& request, UsageError& error) {
  if (request.start) {
    const int32_t per_year = ParseIntegerField(request.per_year);
    const int32_t count = request.command == Command::kCount ? 1 : ParseIntegerField(request.count);
    plan::CalendarProblem problem{};
    request.calendar = plan::CalendarOf(*request.start, per_year, count, problem);
    if (!request.calendar) {
      error = Error(UsageError::kNotDated, request.command, request.per_year, "--start");
      error.calendar = problem;
      const int32_t months = plan::MonthsPerRow(per_year);
      error.other_text = plan::YearMonthText(plan::Calendar{*request.start, months}.MonthOf(count));
      return false;
    }
  }
  const auto resolve = [&](Request::RowRef& at, const std::string& value, const char* option) {
    OptionFault fault;
    if (!ResolveRow(at, request, fault)) {
      error = Error(UsageError::kBadOptionValue, request.command, value, option);
      error.fault = std::move(fault);
      return false;
    }
    return true;
  };
  for (Request::Prepay& p : request.prepayments) {
    if (!resolve(p.at, p.value, "--prepay")) {
      return false;
    }
  }
  for (Request::RateFrom& r : request.rate_changes) {
    if (!resolve(r.at, r.value, "--rate-from")) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::span<const CommandSpec> Commands() {
  return kCommands;
}

const CommandSpec& SpecOf(Command command) {
  return internal::RowOf(Commands(), &CommandSpec::command, command);
}

const ArgSpec& SpecOf(Arg arg) {
  return internal::RowOf(std::span<const ArgSpec>(kArgs), &ArgSpec::arg, arg);
}

Parsed ParseCommandLine(const std::vector<std::string>& args) {
  Parsed parsed;
  // --help is answered whatever else the line holds, up to "--".
  for (const std::string& arg : args) {
    if (arg == "--") {
      break;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.kind = Parsed::kHelp;
      return parsed;
    }
  }
  parsed.kind = Parsed::kError;
  for (const std::string& arg : args) {
    if (arg == "--") {
      break;
    }
    if (arg == "--version") {
      if (args.size() == 1) {
        parsed.kind = Parsed::kVersion;
      } else {
        parsed.error = Error(UsageError::kVersionNotAlone, Command::kPayment, {}, arg);
      }
      return parsed;
    }
  }

  // Options and their values wherever they stand; the first other argument
  // is the command.
  std::vector<Given> options;
  std::vector<const std::string*> positionals;
  bool options_ended = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (options_ended || !LooksLikeOption(arg)) {
      positionals.push_back(&arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    Given given{arg.substr(0, equals), std::nullopt};
    if (equals != std::string::npos) {
      given.value = arg.substr(equals + 1);
    } else if (const OptionSpec* known = FindOption(given.name);
               known != nullptr && !known->value_name.empty() && k + 1 < args.size()) {
      given.value = args[++k];
    }
    options.push_back(std::move(given));
  }

  Request& request = parsed.request;
  if (positionals.empty()) {
    for (const Given& g : options) {
      const OptionSpec* known = FindOption(g.name);
      if (known == nullptr) {
        parsed.error = Error(UsageError::kUnknownOption, Command::kPayment, g.name, g.name);
        return parsed;
      }
      if (known->value_name.empty() && g.value) {
        parsed.error = Error(UsageError::kOptionTakesNoValue, Command::kPayment, *g.value,
                             std::string(known->name));
        return parsed;
      }
    }
    parsed.error = Error(UsageError::kMissingCommand, Command::kPayment);
    return parsed;
  }
  const CommandSpec* command = FindCommand(*positionals[0]);
  if (command == nullptr) {
    parsed.error = Error(UsageError::kUnknownCommand, Command::kPayment, *positionals[0]);
    return parsed;
  }
  request.command = command->command;
  positionals.erase(positionals.begin());

  OnceRule once;
  for (const Given& g : options) {
    const OptionSpec* known = FindOption(g.name);
    if (known == nullptr) {
      parsed.error = Error(UsageError::kUnknownOption, request.command, g.name, g.name);
      return parsed;
    }
    if (!ApplyOption(*known, g, request, once, parsed.error)) {
      return parsed;
    }
  }

  // With --years the command has no COUNT among its arguments.
  const bool years = !request.years.empty();
  const std::size_t wanted = years ? 3 : 4;
  if (positionals.size() < wanted) {
    parsed.error = Error(UsageError::kMissingArgument, request.command);
    parsed.error.arg = command->args[positionals.size()].arg;
    return parsed;
  }
  if (positionals.size() > 4) {
    // Two commands on one line: the second is the one out of place.
    const auto second =
        std::find_if(positionals.begin(), positionals.end(),
                     [](const std::string* p) { return FindCommand(*p) != nullptr; });
    parsed.error = second != positionals.end()
                       ? Error(UsageError::kSecondCommand, request.command, **second)
                       : Error(UsageError::kExtraArgument, request.command, *positionals[4]);
    return parsed;
  }
  if (positionals.size() > wanted) {
    parsed.error = Error(UsageError::kCountAndYears, request.command, *positionals[3], "--years");
    return parsed;
  }
  for (std::size_t k = 0; k < wanted; ++k) {
    request.*command->args[k].text = *positionals[k];
  }
  if (!CheckPositionals(request, parsed.error) || !CheckCombinations(request, once, parsed.error) ||
      !ReadTerm(request, parsed.error) || !DateRows(request, parsed.error)) {
    return parsed;
  }
  // Prepayments in row order, those of one row in the order given: sorted
  // once, as any number of them may be given.
  std::stable_sort(
      request.prepayments.begin(), request.prepayments.end(),
      [](const Request::Prepay& a, const Request::Prepay& b) { return a.at.row < b.at.row; });
  parsed.kind = Parsed::kRun;
  return parsed;
}

}  // namespace tovel::cli
