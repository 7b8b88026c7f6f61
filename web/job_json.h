// Pieces of JSON that the module's answers share (web/borrow_job.h,
// web/answers_job.h): a text of the shared table filled in both languages,
// and the refusal of one of a request's texts by the strict readers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "arith/strict_field.h"
#include "texts/plan_texts.h"
#include "web/json_text.h"

namespace tovel::web {

// "text": {"en", "ja"}: the shared table's text filled with values.
void WriteFilledText(JsonWriter& json, texts::PlanText text,
                     std::initializer_list<texts::Value> values);

// The values of a text the strict readers refuse: "text", or (too long)
// its size "bytes" and the "limit", into the object being written.
void WriteRefusedText(JsonWriter& json, StrictProblem problem, std::string_view text);

// {"outcome": "refused", "refusal": {"kind": "field", "code", "values":
//  {"part", "text" | "bytes", "limit"}}}: the request's part `part`, whose
// text (trimmed) the strict readers refuse for `problem`.
std::string FieldRefusal(std::string_view part, StrictProblem problem, std::string_view text);

}  // namespace tovel::web
