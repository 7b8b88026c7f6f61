#include "cli/arguments.h"

#include <cstddef>
#include <cstdint>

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
  if (name == "payment") {
    command = Command::kPayment;
  } else if (name == "principal") {
    command = Command::kPrincipal;
  } else if (name == "schedule") {
    command = Command::kSchedule;
  } else {
    return false;
  }
  return true;
}

UsageError Error(UsageError::Kind kind, Command command, std::string text = {},
                 std::string option = {}) {
  UsageError e;
  e.kind = kind;
  e.command = command;
  e.text = std::move(text);
  e.option = std::move(option);
  return e;
}

UsageError ArgError(UsageError::Kind kind, Command command, Arg arg, std::string text) {
  UsageError e = Error(kind, command, std::move(text));
  e.arg = arg;
  return e;
}

// Applies one option (name without its value) to the request; value is the
// option's value when it takes one. Returns false with error set when the
// option is unknown, does not apply, or its value is not allowed.
bool ApplyOption(const std::string& name, const std::string* value, Request& request,
                 UsageError& error) {
  const Command command = request.command;
  if (name == "--json") {
    if (value != nullptr) {
      error = Error(UsageError::kBadOptionValue, command, *value, name);
      return false;
    }
    request.format = Format::kJson;
    return true;
  }
  const bool is_rounding = name == "--rounding";
  const bool is_format = name == "--format";
  if (!is_rounding && !is_format) {
    error = Error(UsageError::kUnknownOption, command, name, name);
    return false;
  }
  if (command != Command::kSchedule) {
    error = Error(UsageError::kOptionNotForCommand, command, name, name);
    return false;
  }
  if (value == nullptr) {
    error = Error(UsageError::kOptionNeedsValue, command, {}, name);
    return false;
  }
  if (is_rounding && *value == "exact") {
    request.rounding = Rounding::kExact;
  } else if (is_rounding && *value == "yen-floor") {
    request.rounding = Rounding::kYenFloor;
  } else if (is_format && *value == "table") {
    request.format = Format::kTable;
  } else if (is_format && *value == "csv") {
    request.format = Format::kCsv;
  } else if (is_format && *value == "json") {
    request.format = Format::kJson;
  } else {
    error = Error(UsageError::kBadOptionValue, command, *value, name);
    return false;
  }
  return true;
}

// Checks the four positional texts in order; the first refused one decides.
bool CheckPositionals(Request& request, UsageError& error) {
  const Command command = request.command;
  const std::string* decimals[] = {&request.amount, &request.rate};
  const Arg decimal_args[] = {Arg::kAmount, Arg::kRate};
  for (int k = 0; k < 2; ++k) {
    const std::string& text = *decimals[k];
    if (text.size() > kMaxArgumentLength) {
      error = ArgError(UsageError::kTooLong, command, decimal_args[k], text);
      return false;
    }
    if (!IsStrictDecimal(text)) {
      error = ArgError(UsageError::kNotNumber, command, decimal_args[k], text);
      return false;
    }
  }
  struct Count {
    const std::string* text;
    Arg arg;
    int32_t* value;
  };
  const Count counts[] = {{&request.per_year, Arg::kPerYear, &request.per_year_value},
                          {&request.count, Arg::kCount, &request.count_value}};
  for (const Count& c : counts) {
    UsageError::Kind why = UsageError::kNotWholeNumber;
    const std::optional<int32_t> value = ReadStrictCount(*c.text, why);
    if (!value) {
      error = ArgError(why, command, c.arg, *c.text);
      return false;
    }
    // A schedule needs at least one instalment and at least one a year.
    if (command == Command::kSchedule && *value == 0) {
      error = ArgError(UsageError::kTooSmall, command, c.arg, *c.text);
      return false;
    }
    *c.value = *value;
  }
  return true;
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

Parsed ParseCommandLine(const std::vector<std::string>& args) {
  Parsed parsed;
  // --help and --version are answered whatever else the line holds, up to "--".
  for (const std::string& arg : args) {
    if (arg == "--") {
      break;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.kind = Parsed::kHelp;
      return parsed;
    }
    if (arg == "--version") {
      parsed.kind = Parsed::kVersion;
      return parsed;
    }
  }

  parsed.kind = Parsed::kError;
  if (args.empty()) {
    parsed.error = Error(UsageError::kMissingCommand, Command::kPayment);
    return parsed;
  }
  Request& request = parsed.request;
  if (!CommandFromName(args[0], request.command)) {
    parsed.error =
        Error(LooksLikeOption(args[0]) ? UsageError::kUnknownOption : UsageError::kUnknownCommand,
              Command::kPayment, args[0], args[0]);
    return parsed;
  }

  std::vector<const std::string*> positionals;
  bool options_ended = false;
  for (std::size_t k = 1; k < args.size(); ++k) {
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
    const std::string name = arg.substr(0, equals);
    std::string value;
    const std::string* value_ptr = nullptr;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
      value_ptr = &value;
    } else if ((name == "--rounding" || name == "--format") && k + 1 < args.size()) {
      value_ptr = &args[++k];
    }
    if (!ApplyOption(name, value_ptr, request, parsed.error)) {
      return parsed;
    }
  }

  const Arg order[] = {Arg::kAmount, Arg::kRate, Arg::kPerYear, Arg::kCount};
  if (positionals.size() < 4) {
    parsed.error =
        ArgError(UsageError::kMissingArgument, request.command, order[positionals.size()], {});
    return parsed;
  }
  if (positionals.size() > 4) {
    parsed.error = Error(UsageError::kExtraArgument, request.command, *positionals[4]);
    return parsed;
  }
  request.amount = *positionals[0];
  request.rate = *positionals[1];
  request.per_year = *positionals[2];
  request.count = *positionals[3];
  if (!CheckPositionals(request, parsed.error)) {
    return parsed;
  }
  parsed.kind = Parsed::kRun;
  return parsed;
}

}  // namespace tovel::cli
