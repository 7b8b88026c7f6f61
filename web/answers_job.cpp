#include "web/answers_job.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "arith/strict_field.h"
#include "plan/answers.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "texts/plan_texts.h"
#include "web/json_text.h"
#include "web/schedule_job.h"

namespace tovel::web {
namespace {

struct Input {
  std::string_view part;
  std::string_view text;
  bool decimal;
};

std::string Refusal(std::string_view kind, texts::PlanText text,
                    std::initializer_list<texts::Value> values) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
  json.Member("kind", kind).Member("code", texts::PlanTexts()[static_cast<std::size_t>(text)].code);
  json.Key("values").BeginObject().EndObject();
  json.Key("text")
      .BeginObject()
      .Member("en", texts::Fill(text, Language::kEnglish, values))
      .Member("ja", texts::Fill(text, Language::kJapanese, values))
      .EndObject();
  json.EndObject().EndObject();
  return std::move(json.text());
}

// The lines tovel-calc prints, and the note it adds (none: no note).
std::string Lines(std::initializer_list<std::string_view> lines,
                  std::optional<texts::PlanText> note = std::nullopt,
                  std::initializer_list<texts::Value> values = {}) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "answered").Key("lines").BeginArray();
  for (const std::string_view line : lines) {
    json.String(line);
  }
  json.EndArray().Key("note");
  if (note) {
    json.BeginObject().Member("code", texts::PlanTexts()[static_cast<std::size_t>(*note)].code);
    json.Key("text")
        .BeginObject()
        .Member("en", texts::Fill(*note, Language::kEnglish, values))
        .Member("ja", texts::Fill(*note, Language::kJapanese, values))
        .EndObject()
        .EndObject();
  } else {
    json.Raw("null");
  }
  json.EndObject();
  return std::move(json.text());
}

}  // namespace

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
  const bool count_question = request.question == "count";
  if (!count_question && request.question != "rate") {
    JsonWriter json;
    json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
    json.Member("kind", "request").Member("code", "unknown-question").EndObject().EndObject();
    return std::move(json.text());
  }
  // The arguments in tovel-calc's order: count PRINCIPAL RATE PER-YEAR
  // INSTALMENT, rate PRINCIPAL INSTALMENT PER-YEAR COUNT.
  const std::string_view principal = Trimmed(request.principal);
  const std::string_view rate = Trimmed(request.rate);
  const std::string_view per_year = Trimmed(request.per_year);
  const std::string_view count = Trimmed(request.count);
  const std::string_view installment = Trimmed(request.installment);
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
      JsonWriter json;
      json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
      json.Member("kind", "field").Member("code", StrictProblemCode(*problem));
      json.Key("values").BeginObject().Member("part", input.part);
      if (*problem == StrictProblem::kTooLong) {
        json.Member("bytes", static_cast<int64_t>(input.text.size()))
            .Member("limit", static_cast<int64_t>(kMaxStrictTextLength));
      } else {
        json.Member("text", input.text);
      }
      json.EndObject().EndObject().EndObject();
      return std::move(json.text());
    }
  }
  const std::optional<plan::RoundingPolicy> policy = plan::FindPreset(request.rounding);
  if (!policy) {
    JsonWriter json;
    json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
    json.Member("kind", "request").Member("code", "unknown-rounding").EndObject().EndObject();
    return std::move(json.text());
  }
  const std::string_view policy_name =
      request.policy_name.empty() ? std::string_view(request.rounding) : request.policy_name;
  const double installment_value = ParseDecimalField(installment);
  if (count_question) {
    const plan::Loan loan = plan::LoanOf({principal, rate, per_year, "1"});
    plan::CountProblem problem{};
    plan::PlanProblem plan_problem{};
    const std::optional<plan::CountAnswer> answer =
        plan::CountRepayments(loan, installment_value, *policy, problem, plan_problem);
    if (answer) {
      return Lines({std::to_string(answer->count), FormatAmount(answer->last_installment)});
    }
    if (problem == plan::CountProblem::kPlan) {
      return Refusal("answer",
                     texts::PlanProblemText(plan_problem, {*policy, request.rounding, true}),
                     {{"principal", request.principal_name},
                      {"rate", request.rate_name},
                      {"rounding", "丸め"},
                      {"policy", policy_name},
                      {"amount", ""}});
    }
    const double first =
        loan.principal * (loan.annual_rate / (static_cast<double>(loan.per_year) * 100.0));
    const std::optional<texts::PlanText> text = texts::CountProblemText(problem);
    return Refusal("answer", text.value_or(texts::PlanText::kCountNeverRepaid),
                   {{"interest", FormatAmount(first)}});
  }
  const double principal_value = ParseDecimalField(principal);
  const int32_t per_year_value = ParseIntegerField(per_year);
  const int32_t count_value = ParseIntegerField(count);
  plan::RateProblem problem{};
  const std::optional<plan::RateAnswer> answer = plan::FindRate(
      principal_value, installment_value, per_year_value, count_value, *policy, problem);
  if (!answer) {
    const std::string zero =
        FormatAmount(ComputeInstallment(principal_value, 0.0, per_year_value, count_value).amount);
    const std::optional<texts::PlanText> text = texts::RateProblemText(problem);
    return Refusal("answer", text.value_or(texts::PlanText::kRateBelowZeroRate),
                   {{"zero", zero}, {"given", FormatAmount(installment_value)}});
  }
  const std::string printed = FormatAmount(answer->installment);
  const std::string given = FormatAmount(installment_value);
  if (answer->exact) {
    return Lines({answer->rate_text, printed});
  }
  return Lines({answer->rate_text, printed}, texts::PlanText::kRateInexact,
               {{"given", given}, {"printed", printed}});
}

}  // namespace tovel::web
