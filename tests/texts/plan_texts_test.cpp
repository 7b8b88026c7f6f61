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
      "unit",      "prepayment", "prepayments", "row"};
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

}  // namespace
}  // namespace tovel::texts
