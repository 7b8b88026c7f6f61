// The page's module: the count and the rate (web/answers_job.h). The page
// writes its request a part at a time into the module's buffer
// (tovel_buffer), then asks for the answer, whose JSON stays in the
// module's memory until the next one.
#include <string>
#include <string_view>

#include "web/answers_job.h"

char* TovelBufferData();
std::size_t TovelBufferSize();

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
  if (name_size < 0 || value_size < 0 ||
      static_cast<std::size_t>(name_size) + static_cast<std::size_t>(value_size) >
          TovelBufferSize()) {
    return 0;
  }
  const std::string_view bytes(TovelBufferData(), TovelBufferSize());
  const auto name_length = static_cast<std::size_t>(name_size);
  return tovel::web::SetAnswerPart(request, bytes.substr(0, name_length),
                                   bytes.substr(name_length, static_cast<std::size_t>(value_size)))
             ? 1
             : 0;
}

// The answer's JSON, NUL-terminated (see Answer).
__attribute__((export_name("tovel_answer"))) const char* TovelAnswer() {
  answer = tovel::web::Answer(request);
  return answer.c_str();
}

}  // extern "C"
