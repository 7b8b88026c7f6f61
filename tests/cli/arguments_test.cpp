// The command line as it is read, in this process (so on every target): where
// options may stand, which combinations are refused and why, and the values
// the plan options take.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovel::cli {
namespace {

using Args = std::vector<std::string>;

// Columns: the arguments; the error kind (or kRun for an accepted line);
// the option the error names.
struct Refusal {
  Args args;
  UsageError::Kind kind;
  const char* option;
};

TEST(ArgumentsTest, RefusedCombinationsAndValues) {
  const Refusal cases[] = {
      // --version stands alone; --help wins over it.
      {{"payment", "1", "1", "12", "1", "--version"}, UsageError::kVersionNotAlone, "--version"},
      {{"--version", "--json"}, UsageError::kVersionNotAlone, "--version"},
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
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--prepay", "1:1"},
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
      // Values outside their range or grammar.
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "0"},
       UsageError::kBadOptionValue,
       "--bonus-share"},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "100.5"},
       UsageError::kBadOptionValue,
       "--bonus-share"},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--bonus-months", "6,6"},
       UsageError::kBadOptionValue,
       "--bonus-months"},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--bonus-months", "13,1"},
       UsageError::kBadOptionValue,
       "--bonus-months"},
      {{"schedule", "1", "1", "12", "1", "--prepay", "0:100"},
       UsageError::kBadOptionValue,
       "--prepay"},
      {{"schedule", "1", "1", "12", "1", "--prepay", "12:-5"},
       UsageError::kBadOptionValue,
       "--prepay"},
      {{"schedule", "1", "1", "12", "1", "--prepay", "12:5:later"},
       UsageError::kBadOptionValue,
       "--prepay"},
      {{"schedule", "1", "1", "12", "1", "--prepay", "12"},
       UsageError::kBadOptionValue,
       "--prepay"},
      {{"schedule", "1", "1", "12", "1", "--instalment", "1,000"},
       UsageError::kBadOptionValue,
       "--instalment"},
      {{"schedule", "1", "1", "12", "1", "--instalment", "1e999"},
       UsageError::kBadOptionValue,
       "--instalment"},
      {{"schedule", "1", "1", "12", "1", "--rounding", "instalment=floor"},
       UsageError::kBadOptionValue,
       "--rounding"},
      {{"schedule", "1", "1", "12", "1", "--rounding", "instalment=floor:2,interest=floor"},
       UsageError::kBadOptionValue,
       "--rounding"},
      {{"schedule", "1", "1", "12", "1", "--rounding", "instalment=floor,interest=floor,"},
       UsageError::kBadOptionValue,
       "--rounding"},
      {{"schedule", "1", "1", "12", "1", "--rounding",
        "instalment=floor,interest=floor,instalment=ceiling"},
       UsageError::kBadOptionValue,
       "--rounding"},
      {{"schedule", "1", "1", "12", "1", "--prepay"}, UsageError::kOptionNeedsValue, "--prepay"},
      // The positional arguments of count and rate.
      {{"count", "1", "1", "12", "abc"}, UsageError::kNotNumber, ""},
      {{"rate", "100", "50", "12", "0"}, UsageError::kTooSmall, ""},
      {{"rate", "100", "50", "0", "12"}, UsageError::kTooSmall, ""},
      // Options before the command are still checked against it.
      {{"--prepay", "1:1", "payment", "1", "1", "12", "1"},
       UsageError::kOptionNotForCommand,
       "--prepay"},
      {{"--json"}, UsageError::kMissingCommand, ""},
  };
  for (const Refusal& c : cases) {
    std::string line;
    for (const std::string& a : c.args) {
      line += a + " ";
    }
    SCOPED_TRACE(line);
    const Parsed parsed = ParseCommandLine(c.args);
    ASSERT_EQ(parsed.kind, Parsed::kError);
    EXPECT_EQ(parsed.error.kind, c.kind);
    EXPECT_EQ(parsed.error.option, c.option);
  }
}

TEST(ArgumentsTest, OptionsBeforeTheCommandWorkAsAfterIt) {
  const Parsed before = ParseCommandLine({"--json", "payment", "1", "2", "12", "3"});
  const Parsed after = ParseCommandLine({"payment", "1", "2", "12", "3", "--json"});
  ASSERT_EQ(before.kind, Parsed::kRun);
  ASSERT_EQ(after.kind, Parsed::kRun);
  EXPECT_EQ(before.request.format, Format::kJson);
  EXPECT_EQ(before.request.amount, after.request.amount);
  EXPECT_EQ(before.request.count, "3");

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
  const Parsed p = ParseCommandLine({"schedule", "30000000", "1.5", "12", "420", "--prepay",
                                     "120:1000000:reduce", "--prepay", "60:500000", "--rounding",
                                     "interest=nearest:0.01,instalment=ceiling:100,last=level"});
  ASSERT_EQ(p.kind, Parsed::kRun);
  ASSERT_EQ(p.request.prepayments.size(), 2u);
  EXPECT_EQ(p.request.prepayments[0].row, 60);  // kept in row order
  EXPECT_EQ(p.request.prepayments[0].effect, plan::PrepayEffect::kShortenTerm);
  EXPECT_EQ(p.request.prepayments[1].row, 120);
  EXPECT_EQ(p.request.prepayments[1].effect, plan::PrepayEffect::kLowerInstallment);
  EXPECT_EQ(p.request.policy.installment.mode, plan::RoundMode::kCeiling);
  EXPECT_EQ(p.request.policy.installment.unit, 10000);
  EXPECT_EQ(p.request.policy.interest.mode, plan::RoundMode::kNearest);
  EXPECT_EQ(p.request.policy.interest.unit, 1);
  EXPECT_EQ(p.request.policy.last, plan::LastRepayment::kLevel);

  const Parsed bonus =
      ParseCommandLine({"schedule", "30000000", "1.5", "12", "420", "--bonus-share", "40",
                        "--bonus-months", "7,12", "--first-month", "4"});
  ASSERT_EQ(bonus.kind, Parsed::kRun);
  EXPECT_EQ(bonus.request.bonus_share, "40");
  EXPECT_EQ(bonus.request.bonus_months[0], 7);
  EXPECT_EQ(bonus.request.bonus_months[1], 12);
  EXPECT_EQ(bonus.request.first_month, 4);

  const Parsed count = ParseCommandLine({"count", "20000000", "3", "12", "76970"});
  ASSERT_EQ(count.kind, Parsed::kRun);
  EXPECT_EQ(count.request.installment, "76970");
  EXPECT_EQ(count.request.count, "");
  const Parsed rate = ParseCommandLine({"rate", "20000000", "76970", "12", "420"});
  ASSERT_EQ(rate.kind, Parsed::kRun);
  EXPECT_EQ(rate.request.installment, "76970");
  EXPECT_EQ(rate.request.rate, "");
}

}  // namespace
}  // namespace tovel::cli
