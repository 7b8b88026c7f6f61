// The page's module: the count and the rate (web/answers_job.h). The page
// writes its request a part at a time into the module's buffer
// (tovel_buffer), then asks for the answer, whose JSON stays in the
// module's memory until the next one.
#include <functional>
#include <string>
#include <string_view>

#include "web/answers_job.h"

bool TovelSetPart(int name_size, int value_size,
                  const std::function<bool(std::string_view, std::string_view)>& set);

namespace {

tovel::web::AnswerRequest request;
std::string answer;

}  // namespace

extern "C" {

__attribute__((export_name("tovel_answer_begin"))) void TovelAnswerBegin() {
  request = {};
}

// As tovel_plan_set, for this request (see SetAnswerPart).
__attribute__((export_name("tovel_answer_set"))) int TovelAnswerSet(int name_size, int value_size) {
  return TovelSetPart(name_size, value_size,
                      [](std::string_view name, std::string_view value) {
                        return tovel::web::SetAnswerPart(request, name, value);
                      })
             ? 1
             : 0;
}

// The answer's JSON, NUL-terminated (see Answer).
__attribute__((export_name("tovel_answer"))) const char* TovelAnswer() {
  answer = tovel::web::Answer(request);
  return answer.c_str();
}

}  // extern "C"
