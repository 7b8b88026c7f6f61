// The page's module: the repayment schedule (web/schedule_job.h). The page
// writes its request a part at a time (a name and a text) into a buffer of
// the module's memory, then asks for the schedule; the answer's JSON and
// its CSV stay in the module's memory until the next request.
#include <functional>
#include <string>
#include <string_view>

#include "web/schedule_job.h"

namespace {

std::string buffer;
tovel::web::PlanRequest request;
tovel::web::ScheduleAnswer answer;

}  // namespace

// Sets a part of a request from the buffer: its first name_size bytes are
// the name, the value_size bytes after them the value; false when the sizes
// do not fit the buffer or set refuses the part. For every request of the
// module (web/module_borrow.cpp too).
bool TovelSetPart(int name_size, int value_size,
                  const std::function<bool(std::string_view, std::string_view)>& set) {
  if (name_size < 0 || value_size < 0 ||
      static_cast<std::size_t>(name_size) + static_cast<std::size_t>(value_size) > buffer.size()) {
    return false;
  }
  const std::string_view bytes(buffer);
  const auto name_length = static_cast<std::size_t>(name_size);
  return set(bytes.substr(0, name_length),
             bytes.substr(name_length, static_cast<std::size_t>(value_size)));
}

extern "C" {

// A buffer of at least size bytes for the page to write into; valid until
// the next call.
__attribute__((export_name("tovel_buffer"))) char* TovelBuffer(int size) {
  buffer.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  return buffer.data();
}

// Starts a new request, every part at its default.
__attribute__((export_name("tovel_plan_begin"))) void TovelPlanBegin() {
  request = {};
}

// Sets the part whose name is the buffer's first name_size bytes to the
// value_size bytes after them (see SetPlanPart); returns 0 when the name or
// the value is not one the request takes.
__attribute__((export_name("tovel_plan_set"))) int TovelPlanSet(int name_size, int value_size) {
  return TovelSetPart(name_size, value_size,
                      [](std::string_view name, std::string_view value) {
                        return tovel::web::SetPlanPart(request, name, value);
                      })
             ? 1
             : 0;
}

// Makes the schedule of the request; returns its answer's JSON,
// NUL-terminated (see ScheduleAnswer).
__attribute__((export_name("tovel_schedule"))) const char* TovelSchedule() {
  answer = {};
  answer = tovel::web::MakeSchedule(request);
  return answer.json.c_str();
}

// What tovel-calc would say of each of the request's four texts; returns
// the JSON, NUL-terminated (see CheckPlanFields).
__attribute__((export_name("tovel_plan_check"))) const char* TovelPlanCheck() {
  answer = {};
  answer.json = tovel::web::CheckPlanFields(request);
  return answer.json.c_str();
}

// The answer's CSV: tovel_schedule_csv_size() bytes at tovel_schedule_csv().
__attribute__((export_name("tovel_schedule_csv"))) const char* TovelScheduleCsv() {
  return answer.csv.data();
}

__attribute__((export_name("tovel_schedule_csv_size"))) int TovelScheduleCsvSize() {
  return static_cast<int>(answer.csv.size());
}

}  // extern "C"
