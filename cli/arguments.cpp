#include "cli/arguments.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "arith/field_value.h"

namespace tovel::cli {
namespace {

// An argument that is a number, not an option: "-5", "-.5", "-" alone.
bool LooksLikeOption(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') {
    return false;
  }
  return !(IsFieldDigit(arg[1]) || arg[1] == '.');
}

bool CommandFromName(std::string_view name, Command& command) {
  static constexpr struct {
    std::string_view name;
    Command command;
  } kCommands[] = {{"payment", Command::kPayment},
                   {"principal", Command::kPrincipal},
                   {"schedule", Command::kSchedule},
                   {"count", Command::kCount},
                   {"rate", Command::kRate}};
  for (const auto& c : kCommands) {
    if (c.name == name) {
      command = c.command;
      return true;
    }
  }
  return false;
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

UsageError ArgError(UsageError::Kind kind, Command command, Arg arg, std::string text) {
  UsageError e = Error(kind, command, std::move(text));
  e.arg = arg;
  return e;
}

// The options that take a value, and the commands each applies to.
struct OptionSpec {
  std::string_view name;
  bool takes_value;
  bool schedule, count, rate, answers;  // answers: payment and principal
};
constexpr OptionSpec kOptions[] = {
    {"--json", false, true, true, true, true},
    {"--format", true, true, true, true, false},
    {"--rounding", true, true, true, true, false},
    {"--instalment", true, true, false, false, false},
    {"--method", true, true, false, false, false},
    {"--bonus-share", true, true, false, false, false},
    {"--bonus-instalment", true, true, false, false, false},
    {"--bonus-months", true, true, false, false, false},
    {"--first-month", true, true, false, false, false},
    {"--prepay", true, true, false, false, false},
};

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& o : kOptions) {
    if (o.name == name) {
      return &o;
    }
  }
  return nullptr;
}

bool AppliesTo(const OptionSpec& o, Command command) {
  switch (command) {
    case Command::kSchedule:
      return o.schedule;
    case Command::kCount:
      return o.count;
    case Command::kRate:
      return o.rate;
    case Command::kPayment:
    case Command::kPrincipal:
      return o.answers;
  }
  return false;
}

// A whole number from lo to hi, in full.
std::optional<int32_t> SmallNumber(std::string_view text, int32_t lo, int32_t hi) {
  UsageError::Kind why = UsageError::kNotWholeNumber;
  const std::optional<int32_t> value = ReadStrictCount(text, why);
  if (!value || *value < lo || *value > hi) {
    return std::nullopt;
  }
  return value;
}

// A decimal option value: strict, within a field's length, positive (or
// with allow_zero, not negative), at most `most`.
bool DecimalValue(std::string_view text, bool allow_zero, double most) {
  if (text.size() > kMaxArgumentLength || !IsStrictDecimal(text)) {
    return false;
  }
  const double value = ParseDecimalField(text);
  return (allow_zero ? value >= 0 : value > 0) && value <= most;
}

// ROW:AMOUNT[:shorten|:reduce]
std::optional<Request::Prepay> ReadPrepay(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<int32_t> row =
      SmallNumber(text.substr(0, colon), 1, std::numeric_limits<int32_t>::max());
  std::string_view rest = text.substr(colon + 1);
  plan::PrepayEffect effect = plan::PrepayEffect::kShortenTerm;
  const std::size_t second = rest.find(':');
  if (second != std::string_view::npos) {
    const std::string_view how = rest.substr(second + 1);
    if (how == "reduce") {
      effect = plan::PrepayEffect::kLowerInstallment;
    } else if (how != "shorten") {
      return std::nullopt;
    }
    rest = rest.substr(0, second);
  }
  if (!row || !DecimalValue(rest, false, std::numeric_limits<double>::max())) {
    return std::nullopt;
  }
  return Request::Prepay{*row, std::string(rest), effect};
}

// Applies one option (its name without the value) to the request; value is
// the option's value when it has one. Returns false with error set when the
// option is unknown, does not apply, or its value is not allowed.
bool ApplyOption(const std::string& name, const std::string* value, Request& request,
                 UsageError& error) {
  const Command command = request.command;
  const OptionSpec* known = FindOption(name);
  if (known == nullptr) {
    error = Error(UsageError::kUnknownOption, command, name, name);
    return false;
  }
  if (!known->takes_value && value != nullptr) {
    error = Error(UsageError::kBadOptionValue, command, *value, name);
    return false;
  }
  if (!AppliesTo(*known, command)) {
    error = Error(UsageError::kOptionNotForCommand, command, name, name);
    return false;
  }
  if (known->takes_value && value == nullptr) {
    error = Error(UsageError::kOptionNeedsValue, command, {}, name);
    return false;
  }
  bool ok = true;
  if (name == "--json") {
    request.format = Format::kJson;
  } else if (name == "--format") {
    if (*value == "table") {
      request.format = Format::kTable;
    } else if (*value == "csv") {
      request.format = Format::kCsv;
    } else if (*value == "json") {
      request.format = Format::kJson;
    } else {
      ok = false;
    }
  } else if (name == "--rounding") {
    const std::optional<plan::RoundingPolicy> policy = ReadRounding(*value);
    ok = policy.has_value();
    if (ok) {
      request.policy = *policy;
      request.rounding = *value;
    }
  } else if (name == "--instalment") {
    ok = DecimalValue(*value, true, std::numeric_limits<double>::max());
    request.installment = *value;
  } else if (name == "--method") {
    if (*value == "level") {
      request.method = plan::Method::kLevel;
    } else if (*value == "equal-principal") {
      request.method = plan::Method::kEqualPrincipal;
    } else {
      ok = false;
    }
  } else if (name == "--bonus-share") {
    ok = DecimalValue(*value, false, 100);
    request.bonus_share = *value;
  } else if (name == "--bonus-instalment") {
    ok = DecimalValue(*value, false, std::numeric_limits<double>::max());
    request.bonus_installment = *value;
  } else if (name == "--bonus-months") {
    const std::size_t comma = value->find(',');
    const std::optional<int32_t> first =
        comma == std::string::npos ? std::nullopt : SmallNumber(value->substr(0, comma), 1, 12);
    const std::optional<int32_t> second =
        comma == std::string::npos ? std::nullopt : SmallNumber(value->substr(comma + 1), 1, 12);
    ok = first && second && *first != *second;
    if (ok) {
      request.bonus_months[0] = *first;
      request.bonus_months[1] = *second;
    }
  } else if (name == "--first-month") {
    const std::optional<int32_t> month = SmallNumber(*value, 1, 12);
    ok = month.has_value();
    request.first_month = month.value_or(0);
  } else if (name == "--prepay") {
    const std::optional<Request::Prepay> prepay = ReadPrepay(*value);
    ok = prepay.has_value();
    if (ok) {
      // Kept in row order; prepayments on one row in the order given.
      auto at = request.prepayments.end();
      while (at != request.prepayments.begin() && (at - 1)->row > prepay->row) {
        --at;
      }
      request.prepayments.insert(at, *prepay);
    }
  }
  if (!ok) {
    error = Error(UsageError::kBadOptionValue, command, *value, name);
  }
  return ok;
}

// Options that cannot go together, or need another.
bool CheckCombinations(const Request& request, const std::vector<std::string>& given,
                       UsageError& error) {
  const auto has = [&](std::string_view name) {
    for (const std::string& g : given) {
      if (g == name) {
        return true;
      }
    }
    return false;
  };
  const Command command = request.command;
  const std::string_view bonus = has("--bonus-share") ? "--bonus-share" : "--bonus-instalment";
  const bool any_bonus = has("--bonus-share") || has("--bonus-instalment");
  struct Pair {
    bool when;
    UsageError::Kind kind;
    std::string_view option;
    std::string_view other;
  };
  const Pair pairs[] = {
      {has("--bonus-share") && has("--bonus-instalment"), UsageError::kConflictingOptions,
       "--bonus-share", "--bonus-instalment"},
      {any_bonus && has("--prepay"), UsageError::kConflictingOptions, bonus, "--prepay"},
      {request.method == plan::Method::kEqualPrincipal && has("--instalment"),
       UsageError::kConflictingOptions, "--method", "--instalment"},
      {!any_bonus && has("--bonus-months"), UsageError::kOptionNeedsOther, "--bonus-months",
       "--bonus-share"},
      {!any_bonus && has("--first-month"), UsageError::kOptionNeedsOther, "--first-month",
       "--bonus-share"},
      {has("--first-month") && !has("--bonus-months"), UsageError::kOptionNeedsOther,
       "--first-month", "--bonus-months"},
  };
  for (const Pair& p : pairs) {
    if (p.when) {
      error = Error(p.kind, command, {}, std::string(p.option), std::string(p.other));
      return false;
    }
  }
  return true;
}

// The four positional arguments of each command, in order: what each is,
// whether it is a decimal, and where its text goes.
struct Positional {
  Arg arg;
  bool decimal;
  std::string Request::*text;
};
using Positionals = std::array<Positional, 4>;

Positionals PositionalsOf(Command command) {
  switch (command) {
    case Command::kCount:
      return {{{Arg::kAmount, true, &Request::amount},
               {Arg::kRate, true, &Request::rate},
               {Arg::kPerYear, false, &Request::per_year},
               {Arg::kInstallment, true, &Request::installment}}};
    case Command::kRate:
      return {{{Arg::kAmount, true, &Request::amount},
               {Arg::kInstallment, true, &Request::installment},
               {Arg::kPerYear, false, &Request::per_year},
               {Arg::kCount, false, &Request::count}}};
    case Command::kPayment:
    case Command::kPrincipal:
    case Command::kSchedule:
      break;
  }
  return {{{Arg::kAmount, true, &Request::amount},
           {Arg::kRate, true, &Request::rate},
           {Arg::kPerYear, false, &Request::per_year},
           {Arg::kCount, false, &Request::count}}};
}

// Checks the four positional texts in order; the first refused one decides.
bool CheckPositionals(const Request& request, UsageError& error) {
  const Command command = request.command;
  const Positionals positionals = PositionalsOf(command);
  for (const Positional& p : positionals) {
    const std::string& text = request.*p.text;
    if (!p.decimal) {
      continue;
    }
    if (text.size() > kMaxArgumentLength) {
      error = ArgError(UsageError::kTooLong, command, p.arg, text);
      return false;
    }
    if (!IsStrictDecimal(text)) {
      error = ArgError(UsageError::kNotNumber, command, p.arg, text);
      return false;
    }
  }
  for (const Positional& p : positionals) {
    const std::string& text = request.*p.text;
    if (p.decimal) {
      continue;
    }
    UsageError::Kind why = UsageError::kNotWholeNumber;
    const std::optional<int32_t> value = ReadStrictCount(text, why);
    if (!value) {
      error = ArgError(why, command, p.arg, text);
      return false;
    }
    // A schedule, a count and a rate need at least one instalment and at
    // least one a year.
    if (command != Command::kPayment && command != Command::kPrincipal && *value == 0) {
      error = ArgError(UsageError::kTooSmall, command, p.arg, text);
      return false;
    }
  }
  return true;
}

// Reads MODE[:UNIT] of a rounding policy.
std::optional<plan::Rounding> ReadOneRounding(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::string_view mode = text.substr(0, colon);
  plan::Rounding r;
  if (mode == "none") {
    r.mode = plan::RoundMode::kNone;
  } else if (mode == "floor") {
    r.mode = plan::RoundMode::kFloor;
  } else if (mode == "nearest") {
    r.mode = plan::RoundMode::kNearest;
  } else if (mode == "ceiling") {
    r.mode = plan::RoundMode::kCeiling;
  } else {
    return std::nullopt;
  }
  if (colon != std::string_view::npos) {
    const std::string_view unit = text.substr(colon + 1);
    if (unit == "0.01") {
      r.unit = 1;
    } else if (unit == "1") {
      r.unit = 100;
    } else if (unit == "100") {
      r.unit = 10000;
    } else {
      return std::nullopt;
    }
  }
  return r;
}

}  // namespace

bool IsStrictDecimal(std::string_view text) {
  return ScanDecimal(text, ScanMode::kStrict).has_value();
}

std::optional<int32_t> ReadStrictCount(std::string_view text, UsageError::Kind& why) {
  const std::optional<ScannedInteger> number = ScanInteger(text, ScanMode::kStrict);
  if (!number) {
    why = UsageError::kNotWholeNumber;
    return std::nullopt;
  }
  int64_t value = 0;
  for (char c : number->digits) {
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) {
      break;
    }
  }
  if (number->negative && value != 0) {
    why = UsageError::kNegative;
    return std::nullopt;
  }
  if (value > INT32_MAX) {
    why = UsageError::kTooLarge;
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<plan::RoundingPolicy> ReadRounding(std::string_view text) {
  if (const std::optional<plan::RoundingPolicy> preset = plan::FindPreset(text)) {
    return preset;
  }
  plan::RoundingPolicy policy;
  bool installment = false;
  bool interest = false;
  bool last = false;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (comma != std::string_view::npos && text.empty()) {
      return std::nullopt;  // a trailing comma
    }
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view key = part.substr(0, equals);
    const std::string_view value = part.substr(equals + 1);
    if (key == "instalment" && !installment) {
      const std::optional<plan::Rounding> r = ReadOneRounding(value);
      if (!r) {
        return std::nullopt;
      }
      policy.installment = *r;
      installment = true;
    } else if (key == "interest" && !interest) {
      const std::optional<plan::Rounding> r = ReadOneRounding(value);
      if (!r) {
        return std::nullopt;
      }
      policy.interest = *r;
      interest = true;
    } else if (key == "last" && !last && (value == "clears" || value == "level")) {
      policy.last = value == "clears" ? plan::LastRepayment::kClears : plan::LastRepayment::kLevel;
      last = true;
    } else {
      return std::nullopt;
    }
  }
  if (!installment || !interest) {
    return std::nullopt;
  }
  return policy;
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
  struct Given {
    std::string name;
    std::optional<std::string> value;
  };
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
               known != nullptr && known->takes_value && k + 1 < args.size()) {
      given.value = args[++k];
    }
    options.push_back(std::move(given));
  }

  Request& request = parsed.request;
  if (positionals.empty()) {
    for (const Given& g : options) {
      if (FindOption(g.name) == nullptr) {
        parsed.error = Error(UsageError::kUnknownOption, Command::kPayment, g.name, g.name);
        return parsed;
      }
    }
    parsed.error = Error(UsageError::kMissingCommand, Command::kPayment);
    return parsed;
  }
  if (!CommandFromName(*positionals[0], request.command)) {
    parsed.error = Error(UsageError::kUnknownCommand, Command::kPayment, *positionals[0]);
    return parsed;
  }
  positionals.erase(positionals.begin());

  std::vector<std::string> names;
  for (const Given& g : options) {
    if (!ApplyOption(g.name, g.value ? &*g.value : nullptr, request, parsed.error)) {
      return parsed;
    }
    names.push_back(g.name);
  }

  const Positionals order = PositionalsOf(request.command);
  if (positionals.size() < 4) {
    parsed.error =
        ArgError(UsageError::kMissingArgument, request.command, order[positionals.size()].arg, {});
    return parsed;
  }
  if (positionals.size() > 4) {
    parsed.error = Error(UsageError::kExtraArgument, request.command, *positionals[4]);
    return parsed;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    request.*order[k].text = *positionals[k];
  }
  if (!CheckPositionals(request, parsed.error) ||
      !CheckCombinations(request, names, parsed.error)) {
    return parsed;
  }
  parsed.kind = Parsed::kRun;
  return parsed;
}

}  // namespace tovel::cli
