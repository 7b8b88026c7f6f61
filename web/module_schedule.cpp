// The page's module: the repayment schedule (web/schedule_job.h). The page
// writes its request a part at a time (a name and a text) into a buffer of
// the module's memory, then asks for the schedule; the answer's JSON and
// its CSV stay in the module's memory until the next request.
#include <string>
#include <string_view>

#include "web/schedule_job.h"

namespace {

std::string buffer;
tovel::web::PlanRequest request;
tovel::web::ScheduleAnswer answer;

}  // namespace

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
  if (name_size < 0 || value_size < 0 ||
      static_cast<std::size_t>(name_size) + static_cast<std::size_t>(value_size) > buffer.size()) {
    return 0;
  }
  const std::string_view bytes(buffer);
  const auto name_length = static_cast<std::size_t>(name_size);
  return tovel::web::SetPlanPart(request, bytes.substr(0, name_length),
                                 bytes.substr(name_length, static_cast<std::size_t>(value_size)))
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

// The answer's CSV: tovel_schedule_csv_size() bytes at tovel_schedule_csv().
__attribute__((export_name("tovel_schedule_csv"))) const char* TovelScheduleCsv() {
  return answer.csv.data();
}

__attribute__((export_name("tovel_schedule_csv_size"))) int TovelScheduleCsvSize() {
  return static_cast<int>(answer.csv.size());
}

}  // extern "C"
