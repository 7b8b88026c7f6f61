// The help as the tables make it: every line fits a terminal of 80 columns
// in both languages, each command's synopsis shows the options it takes
// (--format for count and rate, which an earlier help left out), and every
// rounding preset of the plan has its help; the refusals of a balloon and
// of payments in advance name their option, every value filled, in both.
#include "cli/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/options.h"
#include "cli/utf8.h"
#include "plan/rounding.h"

namespace tovel::cli {
namespace {

TEST(MessagesTest, HelpFitsEightyColumns) {
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    const std::string help = HelpText(language);
    std::size_t start = 0;
    int line = 1;
    for (std::size_t end = help.find('\n'); end != std::string::npos;
         start = end + 1, end = help.find('\n', start), ++line) {
      const std::string text = help.substr(start, end - start);
      EXPECT_LE(DisplayWidth(text), 79u) << "line " << line << ": " << text;
      EXPECT_TRUE(text.empty() || text.back() != ' ') << "line " << line << ": " << text;
    }
  }
}

TEST(MessagesTest, SynopsesShowTheOptionsOfEachCommand) {
  const std::string help = HelpText(Language::kEnglish);
  const std::string synopses = help.substr(0, help.find("\n\n"));
  EXPECT_EQ(synopses,
            "Usage: tovel-calc payment PRINCIPAL RATE PER-YEAR {COUNT|--years YEARS}\n"
            "                  [--json]\n"
            "       tovel-calc principal INSTALMENT RATE PER-YEAR {COUNT|--years YEARS}\n"
            "                  [--json]\n"
            "       tovel-calc schedule PRINCIPAL RATE PER-YEAR {COUNT|--years YEARS}\n"
            "                  [options]\n"
            "       tovel-calc count PRINCIPAL RATE PER-YEAR INSTALMENT [options]\n"
            "       tovel-calc rate PRINCIPAL INSTALMENT PER-YEAR {COUNT|--years YEARS}\n"
            "                  [options]\n"
            "       tovel-calc borrow INCOME RATE PER-YEAR {COUNT|--years YEARS} [options]\n"
            "       tovel-calc --help | --version");
  // Every option has its help, under the name it is given by.
  for (const OptionSpec& o : Options()) {
    EXPECT_NE(help.find("\n  " + std::string(o.short_name.empty() ? o.name : o.short_name)),
              std::string::npos)
        << o.name;
  }
}

TEST(MessagesTest, EveryPresetHasItsHelp) {
  for (const plan::Preset& p : plan::Presets()) {
    EXPECT_TRUE(PresetHelp(p.name).has_value()) << p.name;
    EXPECT_NE(HelpText(Language::kJapanese).find("\n      " + std::string(p.name) + " "),
              std::string::npos)
        << p.name;
  }
}

TEST(MessagesTest, BalloonAndAdvanceRefusalsNameTheirOption) {
  const plan::RoundingPolicy policy = *plan::FindPreset("yen-floor-level");
  const PlanContext context{policy, "yen-floor-level", false,    "",       nullptr,
                            "12",   nullptr,           "957000", "1030.30"};
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    for (const plan::PlanProblem problem :
         {plan::PlanProblem::kBalloonNotValid, plan::PlanProblem::kBalloonTooLarge,
          plan::PlanProblem::kBalloonWithEqualPrincipal, plan::PlanProblem::kBalloonWithBonus,
          plan::PlanProblem::kBalloonWithPrepayment, plan::PlanProblem::kBalloonWithLevelLast,
          plan::PlanProblem::kBalloonWithRateChange, plan::PlanProblem::kDueStartWithBonus,
          plan::PlanProblem::kDueStartWithRateChange}) {
      const std::string text = PlanProblemText(language, problem, context);
      SCOPED_TRACE(text);
      const bool due = problem == plan::PlanProblem::kDueStartWithBonus ||
                       problem == plan::PlanProblem::kDueStartWithRateChange;
      EXPECT_NE(text.find(due ? "--due start" : "--balloon 957000"), std::string::npos);
      EXPECT_EQ(text.find('{'), std::string::npos);
    }
    const std::string rate =
        RateProblemText(language, plan::RateProblem::kBalloonNotValid, "", "", "2000");
    EXPECT_NE(rate.find("--balloon 2000"), std::string::npos) << rate;
  }
}

}  // namespace
}  // namespace tovel::cli
