#include "web/job_json.h"

#include <cstdint>
#include <utility>

#include "web/schedule_job.h"

namespace tovel::web {

void WriteFilledText(JsonWriter& json, texts::PlanText text,
                     std::initializer_list<texts::Value> values) {
  json.Key("text")
      .BeginObject()
      .Member("en", texts::Fill(text, Language::kEnglish, values))
      .Member("ja", texts::Fill(text, Language::kJapanese, values))
      .EndObject();
}

void WriteRefusedText(JsonWriter& json, StrictProblem problem, std::string_view text) {
  if (problem == StrictProblem::kTooLong) {
    json.Member("bytes", static_cast<int64_t>(text.size()))
        .Member("limit", static_cast<int64_t>(kMaxStrictTextLength));
  } else {
    json.Member("text", text);
  }
}

std::string FieldRefusal(std::string_view part, StrictProblem problem, std::string_view text) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
  json.Member("kind", "field").Member("code", StrictProblemCode(problem));
  json.Key("values").BeginObject().Member("part", part);
  WriteRefusedText(json, problem, text);
  json.EndObject().EndObject().EndObject();
  return std::move(json.text());
}

}  // namespace tovel::web
