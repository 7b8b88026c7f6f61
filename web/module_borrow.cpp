// The page's module: how much can be borrowed (web/borrow_job.h). The page
// writes its request a part at a time (a name and a text) into the
// module's buffer (tovel_buffer), then asks for the answer, whose JSON
// stays in the module's memory until the next one.
#include <functional>
#include <string>
#include <string_view>

#include "web/borrow_job.h"

bool TovelSetPart(int name_size, int value_size,
                  const std::function<bool(std::string_view, std::string_view)>& set);

namespace {

tovel::web::BorrowRequest request;
std::string answer;

}  // namespace

extern "C" {

__attribute__((export_name("tovel_borrow_begin"))) void TovelBorrowBegin() {
  request = {};
}

// As tovel_plan_set, for the borrow request (see SetBorrowPart).
__attribute__((export_name("tovel_borrow_set"))) int TovelBorrowSet(int name_size, int value_size) {
  return TovelSetPart(name_size, value_size,
                      [](std::string_view name, std::string_view value) {
                        return tovel::web::SetBorrowPart(request, name, value);
                      })
             ? 1
             : 0;
}

// The answer's JSON, NUL-terminated (see AnswerBorrow).
__attribute__((export_name("tovel_borrow"))) const char* TovelBorrow() {
  answer = tovel::web::AnswerBorrow(request);
  return answer.c_str();
}

}  // extern "C"
