/*
 * Works out a borrowable amount from six texts and a unit, and writes it as JSON. SetBorrowPart
 * fills the request by name, and AnswerBorrow passes the trimmed texts to plan::Borrow, then
 * writes a field refusal, a refusal with its reason, or five labelled lines. The texts, the names
 * and kBorrowParts share one index, which BorrowField's numbers must match too.
 */
#include "web/borrow_job.h"

#include <initializer_list>
#include <optional>

#include "arith/field_value.h"
#include "texts/plan_texts.h"
#include "web/job_json.h"
#include "web/json_text.h"
#include "web/schedule_job.h"

namespace tovel::web {
namespace {

// Matches the unit's exact decimal digits, so a text with a space, a separator or a leading zero
// gives nothing.
std::optional<plan::BorrowUnit> UnitOf(std::string_view text) {
  for (const plan::BorrowUnit unit : {plan::BorrowUnit::kYen, plan::BorrowUnit::kTenThousand,
                                      plan::BorrowUnit::kHundredThousand}) {
    if (text == std::to_string(static_cast<int64_t>(unit))) {
      return unit;
    }
  }
  return std::nullopt;
}

}  // namespace

bool SetBorrowPart(BorrowRequest& request, std::string_view name, std::string_view value) {
  for (std::size_t i = 0; i < std::size(kBorrowParts); ++i) {
    if (name == kBorrowParts[i]) {
      request.texts[i] = std::string(value);
      return true;
    }
    // The 5 is the length of "-name". With the exact size, nothing can stand between part and
    // suffix: a part of 4 letters needs a name of 9.
    if (name.size() == kBorrowParts[i].size() + 5 && name.starts_with(kBorrowParts[i]) &&
        name.ends_with("-name")) {
      request.names[i] = std::string(value);
      return true;
    }
  }
  if (name == "unit") {
    // Unlike the other parts, the unit is checked at once. An unknown one returns false and keeps
    // the unit already set.
    const std::optional<plan::BorrowUnit> unit = UnitOf(value);
    if (unit) {
      request.unit = *unit;
    }
    return unit.has_value();
  }
  return false;
}

std::string AnswerBorrow(const BorrowRequest& request) {
  const std::string* t = request.texts;
  const plan::BorrowResult result = plan::Borrow(
      {Trimmed(t[0]), Trimmed(t[1]), Trimmed(t[2]), Trimmed(t[3]), Trimmed(t[4]), Trimmed(t[5])},
      request.unit);
  // Must come before the other refusals, because BorrowProblemText has no text for kText. The
  // result's field says which input to blame.
  if (result.problem == plan::BorrowProblem::kText) {
    const auto part = static_cast<std::size_t>(result.field);
    return FieldRefusal(kBorrowParts[part], result.why, Trimmed(t[part]));
  }
  JsonWriter json;
  json.BeginObject();
  if (!result.answered()) {
    const std::optional<texts::PlanText> text = texts::BorrowProblemText(result.problem);
    const std::string allowed = FormatAmount(result.allowed);
    const std::string yearly = FormatAmount(result.yearly);
    // kLoan stands for no single input, so it gets an empty part and is kept from being used as an
    // index.
    const std::string_view part = result.field == plan::BorrowField::kLoan
                                      ? ""
                                      : kBorrowParts[static_cast<std::size_t>(result.field)];
    json.Member("outcome", "refused").Key("refusal").BeginObject();
    json.Member("kind", "borrow")
        .Member("code", text ? texts::PlanTexts()[static_cast<std::size_t>(*text)].code : "");
    json.Key("values").BeginObject().Member("part", part).EndObject();
    if (text) {
      // Positions 3 and 4 have no name here, as no borrow template asks for one.
      WriteFilledText(json, *text,
                      {{"income", request.names[0]},
                       {"ratio", request.names[1]},
                       {"rate", request.names[2]},
                       {"other", request.names[5]},
                       {"percent", result.ratio_text},
                       {"allowed", allowed},
                       {"yearly", yearly},
                       {"amount", result.principal.amount.text}});
    }
    json.EndObject().EndObject();
    return std::move(json.text());
  }
  using texts::PlanText;
  const std::string unit = std::to_string(static_cast<int64_t>(result.unit));
  const std::string rule(result.rule);
  // The rule follows in brackets only when there is one: ratio "30" with rule "x" gives "30 (x)",
  // and without a rule "30".
  const std::string ratio = result.ratio_text + (rule.empty() ? "" : " (" + rule + ")");
  const std::string yearly = FormatAmount(result.yearly);
  const std::string installment = FormatAmount(result.installment);
  const std::string borrowable = FormatAmount(result.borrowable);
  // Holds a view, not a copy, so the texts put in it must be named strings that live until the
  // loop ends. A temporary would be gone by then.
  struct Line {
    PlanText label;
    std::string_view text;
  };
  const Line lines[] = {{PlanText::kBorrowLabelRatio, ratio},
                        {PlanText::kBorrowLabelYearly, yearly},
                        {PlanText::kBorrowLabelInstallment, installment},
                        {PlanText::kBorrowLabelPrincipal, result.principal.amount.text},
                        {PlanText::kBorrowLabelBorrowable, borrowable}};
  json.Member("outcome", "answered").Member("rule", rule).Key("lines").BeginArray();
  for (const Line& line : lines) {
    json.BeginObject().Member("code",
                              texts::PlanTexts()[static_cast<std::size_t>(line.label)].code);
    json.Key("label")
        .BeginObject()
        .Member("en", texts::Fill(line.label, Language::kEnglish, {{"unit", unit}}))
        .Member("ja", texts::Fill(line.label, Language::kJapanese, {{"unit", unit}}))
        .EndObject();
    json.Member("text", line.text).EndObject();
  }
  json.EndArray().EndObject();
  return std::move(json.text());
}

}  // namespace tovel::web
