/*
 * Answers how many repayments an instalment takes, or which rate gives an instalment, as one JSON
 * text. SetAnswerPart stores the request's texts unchecked, one call a part, and Answer then reads
 * the finished request. It checks the fields strictly, finds the rounding preset, builds a plan
 * and hands it to CountRepayments or FindRate. The outcome leaves through Lines when there is an
 * answer. Otherwise it is a refusal about a field, about the request itself, or about an answer
 * that does not exist.
 */
#include "web/answers_job.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "arith/strict_field.h"
#include "plan/answers.h"
#include "plan/calendar.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "texts/plan_texts.h"
#include "web/job_json.h"
#include "web/json_text.h"
#include "web/schedule_job.h"

namespace tovel::web {
namespace {

// One field to check before the plan is built: the name a refusal gives it, its trimmed text, and
// whether it is read as a decimal or as a count.
struct Input {
  std::string_view part;
  std::string_view text;
  bool decimal;
};

// Uses the key's number as the row's index, which holds only while the table keeps the order of
// PlanText. A row out of place would give wrong codes without any error.
std::string_view CodeOf(texts::PlanText text) {
  return texts::PlanTexts()[static_cast<std::size_t>(text)].code;
}

// Wraps a reason that has a PlanText. The values go into the filled text only, so the "values"
// member is written as an empty object.
std::string Refusal(std::string_view kind, std::string_view code, texts::PlanText text,
                    std::initializer_list<texts::Value> values) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
  json.Member("kind", kind).Member("code", code);
  json.Key("values").BeginObject().EndObject();
  WriteFilledText(json, text, values);
  json.EndObject().EndObject();
  return std::move(json.text());
}

// For a question or rounding name that is not known. No PlanText exists for these, so the refusal
// holds just its kind and code.
std::string RequestRefusal(std::string_view code) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
  json.Member("kind", "request").Member("code", code).EndObject().EndObject();
  return std::move(json.text());
}

// The lines tovel-calc prints, the count's term, and the note it adds.
std::string Lines(std::initializer_list<std::string_view> lines,
                  const std::optional<plan::Term>& term,
                  std::optional<texts::PlanText> note = std::nullopt,
                  std::initializer_list<texts::Value> values = {}) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "answered").Key("lines").BeginArray();
  for (const std::string_view line : lines) {
    json.String(line);
  }
  // The term and the note are written as null when absent, so a reader finds the same members in
  // every answered result.
  json.EndArray().Key("term");
  if (term) {
    json.BeginObject()
        .Member("en", texts::TermText(*term, Language::kEnglish))
        .Member("ja", texts::TermText(*term, Language::kJapanese))
        .EndObject();
  } else {
    json.Raw("null");
  }
  json.Key("note");
  if (note) {
    json.BeginObject().Member("code", CodeOf(*note));
    WriteFilledText(json, *note, values);
    json.EndObject();
  } else {
    json.Raw("null");
  }
  json.EndObject();
  return std::move(json.text());
}

}  // namespace

// Returns false for a name it does not know and leaves the request as it was. A part given twice
// keeps the later value.
bool SetAnswerPart(AnswerRequest& request, std::string_view name, std::string_view value) {
  const std::pair<std::string_view, std::string*> parts[] = {
      {"question", &request.question},
      {"principal", &request.principal},
      {"rate", &request.rate},
      {"per-year", &request.per_year},
      {"count", &request.count},
      {"instalment", &request.installment},
      {"rounding", &request.rounding},
      {"principal-name", &request.principal_name},
      {"rate-name", &request.rate_name},
      {"instalment-name", &request.installment_name},
      {"policy-name", &request.policy_name}};
  for (const auto& [part, text] : parts) {
    if (name == part) {
      *text = std::string(value);
      return true;
    }
  }
  return false;
}

std::string Answer(const AnswerRequest& request) {
  // The question is compared as it came, without trimming. Past the check below, a false
  // count_question means "rate".
  const bool count_question = request.question == "count";
  if (!count_question && request.question != "rate") {
    return RequestRefusal("unknown-question");
  }
  // The arguments in tovel-calc's order: count PRINCIPAL RATE PER-YEAR
  // INSTALMENT, rate PRINCIPAL INSTALMENT PER-YEAR COUNT.
  const std::string_view principal = Trimmed(request.principal);
  const std::string_view rate = Trimmed(request.rate);
  const std::string_view per_year = Trimmed(request.per_year);
  const std::string_view count = Trimmed(request.count);
  const std::string_view installment = Trimmed(request.installment);
  // The order decides which field is reported when several are bad, since the loop stops at the
  // first. The input a question does not use is left out, so a bad count cannot refuse a count
  // question.
  const Input count_inputs[] = {{"principal", principal, true},
                                {"rate", rate, true},
                                {"per-year", per_year, false},
                                {"instalment", installment, true}};
  const Input rate_inputs[] = {{"principal", principal, true},
                               {"instalment", installment, true},
                               {"per-year", per_year, false},
                               {"count", count, false}};
  for (const Input& input : count_question ? std::span<const Input>(count_inputs)
                                           : std::span<const Input>(rate_inputs)) {
    std::optional<StrictProblem> problem;
    if (input.decimal) {
      problem = StrictDecimalProblem(input.text);
    } else if (StrictProblem why{}; !ReadStrictCount(input.text, why, 1)) {
      problem = why;
    }
    if (problem) {
      return FieldRefusal(input.part, *problem, input.text);
    }
  }
  // Looked up after the fields, so a bad field is reported before an unknown rounding.
  const std::optional<plan::RoundingPolicy> policy = plan::FindPreset(request.rounding);
  if (!policy) {
    return RequestRefusal("unknown-rounding");
  }
  const std::string_view policy_name =
      request.policy_name.empty() ? std::string_view(request.rounding) : request.policy_name;
  // The plan as tovel-calc makes it for either question (count takes no
  // COUNT, rate no RATE: each answer ignores it).
  plan::Plan plan;
  // The value being asked for stays an empty text in the loan, even if the request carried one.
  plan.loan = {principal, count_question ? rate : std::string_view(), per_year,
               count_question ? std::string_view() : count};
  plan.policy = *policy;
  plan.installment = installment;
  const double installment_value = ParseDecimalField(installment);
  if (count_question) {
    plan::CountProblem problem{};
    plan::PlanRefusal refusal{};
    const std::optional<plan::CountAnswer> answer = plan::CountRepayments(plan, problem, refusal);
    if (answer) {
      // The term comes from the count and the repayments a year: 399 repayments at 12 a year are
      // 33 years 3 months.
      return Lines({std::to_string(answer->count), FormatAmount(answer->last_installment)},
                   plan::TermOf(answer->count, ParseIntegerField(per_year)));
    }
    // The plan itself was refused, and the reason is in refusal rather than in problem. The
    // context says true for a stated instalment, because this question always has one.
    if (problem == plan::CountProblem::kPlan) {
      const texts::PlanText text =
          texts::PlanProblemText(refusal.problem, {*policy, request.rounding, true});
      // One list serves every plan text: Fill looks values up by name, so those a template does
      // not mention are unused.
      return Refusal("answer", CodeOf(text), text,
                     {{"principal", request.principal_name},
                      {"rate", request.rate_name},
                      {"instalment", request.installment_name},
                      {"rounding", "丸め"},
                      {"policy", policy_name},
                      {"amount", ""}});
    }
    // The first period's interest, for the text of kCountNeverRepaid: an instalment that does not
    // exceed it never reduces the principal.
    const double first = ParseDecimalField(principal) *
                         PeriodRate(ParseDecimalField(rate), ParseIntegerField(per_year));
    // CountProblemText gives nothing for some problems, and the fallback keeps the refusal from
    // lacking a text.
    const texts::PlanText text =
        texts::CountProblemText(problem).value_or(texts::PlanText::kCountNeverRepaid);
    return Refusal("answer", CodeOf(text), text, {{"interest", FormatAmount(first)}});
  }
  const double principal_value = ParseDecimalField(principal);
  plan::RateProblem problem{};
  const std::optional<plan::RateAnswer> answer = plan::FindRate(plan, problem);
  if (!answer) {
    // The instalment at rate 0 is the lowest that a rate of 0 or more can give: 1200000 over 120
    // repayments is 10000. It is worked out for every refusal, though only kRateBelowZeroRate
    // names it.
    const std::string zero =
        FormatAmount(ComputeInstallment(principal_value, 0.0, ParseIntegerField(per_year),
                                        ParseIntegerField(count))
                         .amount);
    const texts::PlanText text =
        texts::RateProblemText(problem).value_or(texts::PlanText::kRateBelowZeroRate);
    return Refusal("answer", CodeOf(text), text,
                   {{"zero", zero}, {"given", FormatAmount(installment_value)}});
  }
  const std::string printed = FormatAmount(answer->installment);
  if (answer->exact) {
    return Lines({answer->rate_text, printed}, std::nullopt);
  }
  // A rate that misses the instalment asked for is still an answer. The note sets the two amounts
  // side by side.
  return Lines({answer->rate_text, printed}, std::nullopt, texts::PlanText::kRateInexact,
               {{"given", FormatAmount(installment_value)}, {"printed", printed}});
}

}  // namespace tovel::web
