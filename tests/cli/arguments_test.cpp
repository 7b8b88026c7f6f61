// The command line as it is read, in this process (so on every target): where
// options may stand, which combinations are refused and why, and the values
// the plan options take.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace tovel::cli {
namespace {

using Args = std::vector<std::string>;

// Columns: the arguments; the error kind; the option the error names.
struct Refusal {
  // The words after the program's name: the row holding only "--json" expects a missing command,
  // so the first element is already read as an option or a command.
  Args args;
  UsageError::Kind kind;
  // Spelt with its dashes and without a joined value: "--version=1" expects "--version". Empty
  // where the refusal concerns the command or a positional argument rather than an option.
  const char* option;
};

// Table test: each row goes through ParseCommandLine alone and must be refused. Most rows carry
// otherwise acceptable positional arguments such as "1 1 12 1", so that the refusal can only come
// from the point under test. A new row should keep to that, or another error may be reported
// first.
TEST(ArgumentsTest, RefusedCombinationsAndValues) {
  // Where two options clash, the row also fixes which one is named. Against --format it is --json
  // in either order, while --bonus-share and --method are named ahead of the instalment option
  // that follows them.
  const Refusal cases[] = {
      // --version stands alone and takes no value; --help wins over it.
      {{"payment", "1", "1", "12", "1", "--version"}, UsageError::kVersionNotAlone, "--version"},
      {{"--version", "--json"}, UsageError::kVersionNotAlone, "--version"},
      {{"--version=1"}, UsageError::kOptionTakesNoValue, "--version"},
      {{"payment", "1", "1", "12", "1", "--json=yes"}, UsageError::kOptionTakesNoValue, "--json"},
      // Options that do not apply to the command.
      {{"payment", "1", "1", "12", "1", "--prepay", "1:1"},
       UsageError::kOptionNotForCommand,
       "--prepay"},
      {{"count", "1", "1", "12", "1", "--instalment", "5"},
       UsageError::kOptionNotForCommand,
       "--instalment"},
      {{"rate", "1", "1", "12", "1", "--method", "level"},
       UsageError::kOptionNotForCommand,
       "--method"},
      // Conflicts, and options that need another.
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--bonus-instalment", "5"},
       UsageError::kConflictingOptions,
       "--bonus-share"},
      {{"schedule", "1", "1", "12", "1", "--method", "equal-principal", "--instalment", "5"},
       UsageError::kConflictingOptions,
       "--method"},
      {{"schedule", "1", "1", "12", "1", "--bonus-months", "6,12"},
       UsageError::kOptionNeedsOther,
       "--bonus-months"},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--first-month", "4"},
       UsageError::kOptionNeedsOther,
       "--first-month"},
      // One value per option: a second, other value is refused, --json
      // standing for --format json.
      {{"schedule", "1", "1", "12", "1", "--rounding", "exact", "--rounding", "cent"},
       UsageError::kOptionGivenTwice,
       "--rounding"},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "40", "--bonus-share", "30"},
       UsageError::kOptionGivenTwice,
       "--bonus-share"},
      {{"--format", "csv", "schedule", "1", "1", "12", "1", "--format=json"},
       UsageError::kOptionGivenTwice,
       "--format"},
      {{"schedule", "1", "1", "12", "1", "--json", "--format", "csv"},
       UsageError::kContradictingOptions,
       "--json"},
      {{"schedule", "1", "1", "12", "1", "--format", "table", "--json"},
       UsageError::kContradictingOptions,
       "--json"},
      // Values outside their range or grammar.
      {{"schedule", "1", "1", "12", "1", "--instalment", "1,000"},
       UsageError::kBadOptionValue,
       "--instalment"},
      {{"schedule", "1", "1", "12", "1", "--prepay"}, UsageError::kOptionNeedsValue, "--prepay"},
      // The positional arguments of count and rate.
      {{"count", "1", "1", "12", "abc"}, UsageError::kBadArgument, ""},
      {{"rate", "100", "50", "12", "0"}, UsageError::kBadArgument, ""},
      {{"rate", "100", "50", "0", "12"}, UsageError::kBadArgument, ""},
      // Two commands: the second is named, wherever it stands.
      {{"payment", "schedule", "30000000", "1.8", "12", "420"}, UsageError::kSecondCommand, ""},
      {{"payment", "1", "1", "12", "1", "rate"}, UsageError::kSecondCommand, ""},
      {{"payment", "1", "1", "12", "1", "5"}, UsageError::kExtraArgument, ""},
      // Options before the command are still checked against it.
      {{"--prepay", "1:1", "payment", "1", "1", "12", "1"},
       UsageError::kOptionNotForCommand,
       "--prepay"},
      {{"--json"}, UsageError::kMissingCommand, ""},
  };
  for (const Refusal& c : cases) {
    // The rows have no names, so the joined arguments serve as the label that tells a failing row
    // from the others.
    std::string line;
    for (const std::string& a : c.args) {
      line += a + " ";
    }
    // Set before the parse, so that a failed ASSERT below also shows the command line; the trace
    // ends with each pass of the loop.
    SCOPED_TRACE(line);
    const Parsed parsed = ParseCommandLine(c.args);
    // The error is compared only once the parse is known to have been refused. A failed ASSERT
    // returns from the whole test, so the rows after it are not run.
    ASSERT_EQ(parsed.kind, Parsed::kError);
    EXPECT_EQ(parsed.error.kind, c.kind);
    EXPECT_EQ(parsed.error.option, c.option);
  }
}

// What is wrong with a refused option value, for the message to say it.
TEST(ArgumentsTest, RefusedValuesSayWhatIsWrong) {
  struct Case {
    const char* option;
    const char* value;
    // Tells apart refusals that all share the kind kBadOptionValue, so one option can have several
    // rows: --prepay alone covers row, amount and effect faults.
    OptionFault::Kind fault;
    // The piece of the value at fault, as typed and not the whole value: "12:1,000" gives "1,000".
    // Empty where the kind says enough, as for a missing row or a zero one.
    const char* part;
  };
  // Several rows sit on a boundary. 2147483648 is one more than a signed 32-bit integer holds,
  // "-0" counts as zero and not as negative, and 1e400 is beyond the range of a double.
  // "instalment=floor,rate=floor" also lacks its interest part, yet the unknown part is what gets
  // reported. There the whole "rate=floor" is quoted, while a bad mode is quoted alone, as "up".
  const Case cases[] = {
      {"--prepay", "12", OptionFault::kForm, ""},
      {"--prepay", "0:100", OptionFault::kRowZero, ""},
      {"--prepay", "-0:100", OptionFault::kRowZero, ""},
      {"--prepay", "-3:100", OptionFault::kRowNegative, "-3"},
      {"--prepay", "2147483648:100", OptionFault::kRowTooLarge, "2147483648"},
      {"--prepay", "1.5:100", OptionFault::kNotWholeNumber, "1.5"},
      {"--prepay", ":100", OptionFault::kMissingRow, ""},
      {"--prepay", "12:", OptionFault::kMissingAmount, ""},
      {"--prepay", "12:0", OptionFault::kAmountNotAbove0, "0"},
      {"--prepay", "12:-5", OptionFault::kAmountNotAbove0, "-5"},
      {"--prepay", "60:1e400", OptionFault::kAmountNotFinite, "1e400"},
      {"--prepay", "12:1,000", OptionFault::kNotNumber, "1,000"},
      {"--prepay", "12:5:later", OptionFault::kNotEffect, "later"},
      {"--instalment", "-1", OptionFault::kNegativeAmount, "-1"},
      {"--instalment", "1e999", OptionFault::kAmountNotFinite, "1e999"},
      {"--bonus-share", "0", OptionFault::kShareNotAbove0, "0"},
      {"--bonus-share", "100.5", OptionFault::kShareAbove100, "100.5"},
      {"--bonus-share", "abc", OptionFault::kNotNumber, "abc"},
      {"--bonus-instalment", "0", OptionFault::kAmountNotAbove0, "0"},
      {"--bonus-months", "6,6", OptionFault::kSameMonths, ""},
      {"--bonus-months", "13,1", OptionFault::kNotMonth, "13"},
      {"--bonus-months", "6;12", OptionFault::kForm, ""},
      {"--rounding", "up", OptionFault::kForm, ""},
      {"--rounding", "instalment=floor", OptionFault::kMissingParts, ""},
      {"--rounding", "instalment=up,interest=floor", OptionFault::kNotMode, "up"},
      {"--rounding", "instalment=floor:2,interest=floor", OptionFault::kNotUnit, "2"},
      {"--rounding", "instalment=floor,interest=floor,", OptionFault::kTrailingComma, ""},
      {"--rounding", "instalment=floor,interest=floor,instalment=ceiling", OptionFault::kPartTwice,
       "instalment"},
      {"--rounding", "instalment=floor,interest=floor,last=first", OptionFault::kNotLast, "first"},
      {"--rounding", "instalment=floor,rate=floor", OptionFault::kNotRoundingPart, "rate=floor"},
      {"--format", "xml", OptionFault::kForm, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    // Option and value are passed as two words, so a value that begins with a dash, as in
    // "--instalment -1", must be taken as the value and not as another option.
    const Parsed parsed = ParseCommandLine({"schedule", "1", "1", "12", "1", c.option, c.value});
    ASSERT_EQ(parsed.kind, Parsed::kError);
    EXPECT_EQ(parsed.error.kind, UsageError::kBadOptionValue);
    EXPECT_EQ(parsed.error.option, c.option);
    EXPECT_EQ(parsed.error.fault.kind, c.fault);
    EXPECT_EQ(parsed.error.fault.part, c.part);
  }
}

// The same value twice is one value; --prepay takes every value.
TEST(ArgumentsTest, RepeatedOptions) {
  // Both ways of giving a value are mixed on purpose: "--rounding cent" and "--rounding=cent" must
  // compare equal, as must --json and "--format json".
  const Parsed same = ParseCommandLine({"schedule", "1", "1", "12", "1", "--rounding", "cent",
                                        "--rounding=cent", "--json", "--format", "json"});
  ASSERT_EQ(same.kind, Parsed::kRun);
  EXPECT_EQ(same.request.rounding, "cent");
  EXPECT_EQ(same.request.format, Format::kJson);
  // Written differently, one policy is two values: the name shown differs.
  EXPECT_EQ(ParseCommandLine({"schedule", "1", "1", "12", "1", "--rounding", "yen-floor",
                              "--rounding", "instalment=floor:1,interest=floor:1"})
                .error.kind,
            UsageError::kOptionGivenTwice);
}

// Parses one command with its option at either end; the option must not shift the positional
// arguments.
TEST(ArgumentsTest, OptionsBeforeTheCommandWorkAsAfterIt) {
  const Parsed before = ParseCommandLine({"--json", "payment", "1", "2", "12", "3"});
  const Parsed after = ParseCommandLine({"payment", "1", "2", "12", "3", "--json"});
  ASSERT_EQ(before.kind, Parsed::kRun);
  ASSERT_EQ(after.kind, Parsed::kRun);
  EXPECT_EQ(before.request.format, Format::kJson);
  EXPECT_EQ(before.request.amount, after.request.amount);
  // The last of the four numbers: had the leading --json been counted as a position, "12" or
  // nothing would stand here.
  EXPECT_EQ(before.request.count, "3");

  // Options stand on both sides of the command word, one with a joined value and one with a
  // separate value. "csv" must be consumed by --format, or it would be taken for the amount.
  const Parsed schedule = ParseCommandLine(
      {"--rounding=yen-floor", "schedule", "--format", "csv", "100", "1", "12", "12"});
  ASSERT_EQ(schedule.kind, Parsed::kRun);
  EXPECT_EQ(schedule.request.command, Command::kSchedule);
  EXPECT_EQ(schedule.request.rounding, "yen-floor");
  EXPECT_EQ(schedule.request.format, Format::kCsv);
  // --help anywhere, even with --version or a bad argument.
  EXPECT_EQ(ParseCommandLine({"--version", "-h"}).kind, Parsed::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}).kind, Parsed::kVersion);
}

TEST(ArgumentsTest, PlanOptionsAndTheirValues) {
  // The prepayments are given for rows 120, 60, 120 and 60, so that both the sorting and the order
  // within a row show. The rounding parts are likewise not in a fixed order: interest comes before
  // instalment.
  const Parsed p = ParseCommandLine({"schedule", "30000000", "1.5", "12", "420", "--prepay",
                                     "120:1000000:reduce", "--prepay", "60:500000", "--prepay",
                                     "120:7", "--prepay", "60:8", "--rounding",
                                     "interest=nearest:0.01,instalment=ceiling:100,last=level"});
  ASSERT_EQ(p.kind, Parsed::kRun);
  // In row order, those of one row in the order given.
  ASSERT_EQ(p.request.prepayments.size(), 4u);
  // Expected sequence: 60:500000, 60:8, 120:1000000:reduce, 120:7. A sort that did not keep equal
  // rows in their given order could swap 500000 with 8, or 1000000 with 7.
  EXPECT_EQ(p.request.prepayments[0].at.row, 60);
  EXPECT_EQ(p.request.prepayments[0].amount, "500000");
  // With no third part the effect is to shorten the term; "reduce", checked below, selects the
  // lower instalment instead.
  EXPECT_EQ(p.request.prepayments[0].effect, plan::PrepayEffect::kShortenTerm);
  EXPECT_EQ(p.request.prepayments[1].amount, "8");
  EXPECT_EQ(p.request.prepayments[2].at.row, 120);
  EXPECT_EQ(p.request.prepayments[2].amount, "1000000");
  EXPECT_EQ(p.request.prepayments[2].effect, plan::PrepayEffect::kLowerInstallment);
  EXPECT_EQ(p.request.prepayments[3].amount, "7");
  EXPECT_EQ(p.request.policy.installment.mode, plan::RoundMode::kCeiling);
  // Units are held as whole hundredths: "ceiling:100" becomes 100 x 100 = 10000, and
  // "nearest:0.01" becomes 1.
  EXPECT_EQ(p.request.policy.installment.unit, 10000);
  EXPECT_EQ(p.request.policy.interest.mode, plan::RoundMode::kNearest);
  EXPECT_EQ(p.request.policy.interest.unit, 1);
  EXPECT_EQ(p.request.policy.last, plan::LastRepayment::kLevel);

  // The accepted counterpart of two refusals above: --bonus-months needs a bonus option beside it,
  // and --first-month needs more than --bonus-share.
  const Parsed bonus =
      ParseCommandLine({"schedule", "30000000", "1.5", "12", "420", "--bonus-share", "40",
                        "--bonus-months", "7,12", "--first-month", "4"});
  ASSERT_EQ(bonus.kind, Parsed::kRun);
  // The share stays as the text typed, while the months and the first month are already numbers.
  EXPECT_EQ(bonus.request.bonus_share, "40");
  EXPECT_EQ(bonus.request.bonus_months[0], 7);
  EXPECT_EQ(bonus.request.bonus_months[1], 12);
  EXPECT_EQ(bonus.request.first_month, 4);

  // The fourth number of this command is the instalment, not the count. The count is what is asked
  // for, so its field must stay empty.
  const Parsed count = ParseCommandLine({"count", "20000000", "3", "12", "76970"});
  ASSERT_EQ(count.kind, Parsed::kRun);
  EXPECT_EQ(count.request.installment, "76970");
  EXPECT_EQ(count.request.count, "");
  // Here the instalment takes second place, where payment and schedule have the rate, and the rate
  // field is the one left empty.
  const Parsed rate = ParseCommandLine({"rate", "20000000", "76970", "12", "420"});
  ASSERT_EQ(rate.kind, Parsed::kRun);
  EXPECT_EQ(rate.request.installment, "76970");
  EXPECT_EQ(rate.request.rate, "");
}

}  // namespace
}  // namespace tovel::cli
