// The plan's texts: both languages of each template take the same values
// (a value one language forgot would show as "{name}"), only the values
// the header lists, and Fill puts values in without reading them again.
#include "texts/plan_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tovel::texts {
namespace {

std::set<std::string> Names(std::string_view text) {
  std::set<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close != std::string_view::npos) {
      names.insert(std::string(text.substr(open + 1, close - open - 1)));
    }
  }
  return names;
}

TEST(PlanTextsTest, BothLanguagesTakeTheSameValues) {
  const std::set<std::string> known = {
      "principal", "rate",       "instalment",  "rounding", "policy",  "amount",
      "interest",  "zero",       "given",       "printed",  "rows",    "count",
      "income",    "ratio",      "other",       "percent",  "allowed", "yearly",
      "unit",      "prepayment", "prepayments", "row",      "start",   "per_year",
      "month",     "year",       "years",       "months",   "term",    "rate_change",
      "balloon",   "due",        "limit",       "review",   "accrued", "at_end"};
  std::set<std::string_view> codes;
  for (const PlanTextRow& row : PlanTexts()) {
    SCOPED_TRACE(row.code);
    EXPECT_FALSE(row.english.empty());
    EXPECT_FALSE(row.japanese.empty());
    EXPECT_EQ(Names(row.english), Names(row.japanese));
    for (const std::string& name : Names(row.english)) {
      EXPECT_TRUE(known.count(name)) << name;
    }
    EXPECT_TRUE(codes.insert(row.code).second) << "a second row with this code";
    EXPECT_EQ(Template(row.text, Language::kJapanese), row.japanese);
  }
}

TEST(PlanTextsTest, FillReplacesNamedValuesOnce) {
  EXPECT_EQ(Fill("{a} and {b}", {{"a", "1"}, {"b", "2"}}), "1 and 2");
  // A value is never read for braces, a name without a value stays, and
  // braces that name nothing are text.
  EXPECT_EQ(Fill("{a}{b}", {{"a", "{b}"}, {"b", "x"}}), "{b}x");
  EXPECT_EQ(Fill("{a} {c}", {{"a", "1"}}), "1 {c}");
  EXPECT_EQ(Fill("{ {a", {{"a", "1"}}), "{ {a");
  EXPECT_EQ(Fill("{{a}}", {{"a", "1"}}), "{1}");
  EXPECT_EQ(Fill(PlanText::kNoteEndsEarly, Language::kJapanese, {{"rows", "98"}, {"count", "100"}}),
            "100 回のところ、98 回目で返済が終わります。");
}

// Terms as people say them, singular and plural, and the parts left out
// when they are 0; year-months in a sentence.
TEST(PlanTextsTest, TermsAndMonthsInBothLanguages) {
  struct Case {
    plan::Term term;
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {{33, 3}, "33 years 3 months", "33年3か月"},
      {{35, 0}, "35 years", "35年"},
      {{1, 1}, "1 year 1 month", "1年1か月"},
      {{0, 11}, "11 months", "11か月"},
      {{0, 1}, "1 month", "1か月"},
      {{1, 0}, "1 year", "1年"},
      {{0, 0}, "0 months", "0か月"},
      {{178956970, 7}, "178956970 years 7 months", "178956970年7か月"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermText(c.term, Language::kEnglish), c.english);
    EXPECT_EQ(TermText(c.term, Language::kJapanese), c.japanese);
  }
  EXPECT_EQ(MonthText({2058, 3}, Language::kEnglish), "2058-03");
  EXPECT_EQ(MonthText({2058, 3}, Language::kJapanese), "2058年3月");
  EXPECT_EQ(MonthText({1, 12}, Language::kJapanese), "0001年12月");
}

}  // namespace
}  // namespace tovel::texts
