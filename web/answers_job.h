// The page's two small questions, answered by the core (plan/answers.h) as
// tovel-calc count and tovel-calc rate answer them: how many repayments an
// instalment takes (and the last one), and what rate gives an instalment
// (and the instalment printed at it). The answer is data: the lines
// tovel-calc prints, the note it adds, or the reason there is none.
#pragma once

#include <string>
#include <string_view>

namespace tovel::web {

// The request's texts by part: "principal", "rate", "per-year", "count",
// "instalment", and "rounding" (a preset's name), "question" ("count" or
// "rate"), and the names the page gives its inputs in what it says:
// "principal-name", "rate-name", "instalment-name", "policy-name".
struct AnswerRequest {
  std::string question = "count";
  std::string principal, rate, per_year, count, installment;
  std::string rounding = "exact";
  std::string principal_name, rate_name, installment_name, policy_name;
};

bool SetAnswerPart(AnswerRequest& request, std::string_view name, std::string_view value);

// {"outcome": "answered", "lines": [text, text], "term": {"en", "ja"} |
//  null, "note": {"code", "text": {"en", "ja"}} | null}
//                             the lines of tovel-calc's table output (the
//                             count's third, the term, in both languages),
//                             and what it adds on its error stream
// {"outcome": "refused", "refusal": {"kind": "field", "code", "values":
//  {"part", "text" | "bytes", "limit"}} | {"kind": "answer" | "request",
//  "code", "values", "text": {"en", "ja"}}}
std::string Answer(const AnswerRequest& request);

}  // namespace tovel::web
