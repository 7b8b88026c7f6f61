#include "web/schedule_job.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "arith/strict_field.h"
#include "plan/calendar.h"
#include "plan/rounding.h"
#include "plan/schedule_csv.h"
#include "texts/plan_texts.h"
#include "web/job_json.h"
#include "web/json_text.h"

namespace tovel::web {
namespace {

// A text of the shared table (texts/plan_texts.h) as data: its code, the
// values it is filled with, and the filled text in both languages.
void WriteText(JsonWriter& json, texts::PlanText text, std::span<const texts::Value> values) {
  json.Member("code", texts::PlanTexts()[static_cast<std::size_t>(text)].code);
  json.Key("values").BeginObject();
  for (const texts::Value& value : values) {
    json.Member(value.name, value.text);
  }
  json.EndObject();
  json.Key("text")
      .BeginObject()
      .Member("en", texts::Fill(texts::Template(text, Language::kEnglish), values))
      .Member("ja", texts::Fill(texts::Template(text, Language::kJapanese), values))
      .EndObject();
}

void WriteText(JsonWriter& json, texts::PlanText text, std::initializer_list<texts::Value> values) {
  WriteText(json, text, std::span<const texts::Value>(values.begin(), values.size()));
}

// The CSV, kept whole.
class CsvText : public plan::TextSink {
 public:
  void Write(std::string_view text) override { text_ += text; }
  bool ok() const override { return true; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// Takes the rows: each into the CSV, and those the table may show (the
// first table_all or table_head, and the last table_tail) for the answer.
// Stops the schedule after kMaxScheduleRows rows.
class PageRows : public plan::RowSink {
 public:
  PageRows(const PlanRequest& request, plan::ScheduleColumns columns, plan::CsvSchedule& csv)
      : request_(request),
        columns_(columns),
        keep_first_(std::max(request.table_all, request.table_head)),
        csv_(csv) {}

  bool Row(const plan::ScheduleRow& row) override {
    if (row.number > kMaxScheduleRows) {
      return false;
    }
    rows_ = row.number;
    balances_.push_back(row.balance);
    marks_.push_back(columns_.prepayment && Shown(row.prepayment)     ? kPrepaymentMark
                     : columns_.bonus && Shown(row.bonus_installment) ? kBonusMark
                                                                      : kNoMark);
    if (static_cast<int32_t>(first_.size()) < keep_first_) {
      first_.push_back(row);
    }
    if (request_.table_tail > 0) {
      if (static_cast<int32_t>(last_.size()) == request_.table_tail) {
        last_.pop_front();
      }
      last_.push_back(row);
    }
    return csv_.Row(row);
  }

  int32_t rows() const { return rows_; }

  // The rows the table shows: all of a schedule of up to table_all rows,
  // else the first table_head, and the last table_tail unless it was cut.
  void Write(JsonWriter& json, bool cut) const {
    const bool all = !cut && rows_ <= request_.table_all;
    const std::size_t head =
        all ? first_.size()
            : std::min(first_.size(), static_cast<std::size_t>(request_.table_head));
    json.Member("rows", rows_);
    json.Key("head").BeginArray();
    for (std::size_t i = 0; i < head; ++i) {
      WriteRow(json, first_[i]);
    }
    json.EndArray();
    json.Key("tail").BeginArray();
    if (!all && !cut) {
      for (const plan::ScheduleRow& row : last_) {
        WriteRow(json, row);
      }
    }
    json.EndArray();
    if (!all && !cut) {
      WriteChart(json);
    }
  }

 private:
  static constexpr char kNoMark = 0;
  static constexpr char kBonusMark = 1;
  static constexpr char kPrepaymentMark = 2;

  // Whether an amount is one the CSV shows as more than 0.00.
  static bool Shown(double amount) {
    const std::string text = FormatAmount(amount);
    return text[0] != '-' && text.find_first_of("123456789") != std::string::npos;
  }

  // The rows that a long schedule's balance line is drawn through, in
  // order, as "chart" (web/schedule_job.h): of each of kChartColumns runs
  // of rows, the first, the last, the lowest and the highest balance and
  // the first bonus row, and every prepayment row. Each is an exact row of
  // the schedule, and at one run a unit of the drawing's width the line
  // keeps its shape.
  void WriteChart(JsonWriter& json) const {
    json.Key("chart").BeginArray();
    const std::size_t count = balances_.size();
    for (std::size_t column = 0; column < kChartColumns; ++column) {
      const std::size_t begin = count * column / kChartColumns;
      const std::size_t end = count * (column + 1) / kChartColumns;
      std::size_t low = begin;
      std::size_t high = begin;
      std::size_t bonus = end;
      for (std::size_t i = begin; i < end; ++i) {
        low = balances_[i] < balances_[low] ? i : low;
        high = balances_[i] > balances_[high] ? i : high;
        bonus = marks_[i] == kBonusMark && bonus == end ? i : bonus;
      }
      // (A second pass gives the rows in order, each once.)
      for (std::size_t i = begin; i < end; ++i) {
        if (i == begin || i == low || i == high || i == bonus || i + 1 == end ||
            marks_[i] == kPrepaymentMark) {
          json.BeginArray()
              .Number(static_cast<int64_t>(i) + 1)
              .String(FormatAmount(balances_[i]))
              .Number(marks_[i])
              .EndArray();
        }
      }
    }
    json.EndArray();
  }

  // The row's cells as the CSV writes them.
  void WriteRow(JsonWriter& json, const plan::ScheduleRow& row) const {
    json.BeginArray().String(std::to_string(row.number));
    for (const double amount : {row.installment, row.interest, row.principal, row.balance}) {
      json.String(FormatAmount(amount));
    }
    if (columns_.bonus) {
      for (const double amount : {row.bonus_installment, row.bonus_interest, row.bonus_principal}) {
        json.String(FormatAmount(amount));
      }
    }
    if (columns_.prepayment) {
      json.String(FormatAmount(row.prepayment));
    }
    if (columns_.unpaid_interest) {
      json.String(FormatAmount(row.unpaid_interest));
    }
    if (columns_.rate) {
      json.String(row.rate);
    }
    json.EndArray();
  }

  const PlanRequest& request_;
  plan::ScheduleColumns columns_;
  int32_t keep_first_;
  plan::CsvSchedule& csv_;
  int32_t rows_ = 0;
  std::vector<plan::ScheduleRow> first_;
  std::deque<plan::ScheduleRow> last_;
  // Every row's balance, and whether it has a bonus or a prepayment.
  std::vector<double> balances_;
  std::string marks_;
};

// The notes of a whole schedule, as CsvSchedule::End writes them, in the
// shared table's words.
void WriteNotes(JsonWriter& json, const plan::ScheduleTotals& totals,
                const plan::ScheduleNotes& notes) {
  json.Key("notes").BeginArray();
  for (const texts::ScheduleNote& note : texts::NotesOf(totals, notes)) {
    json.BeginObject();
    WriteText(json, note.text, note.values());
    json.EndObject();
  }
  json.EndArray();
}

// A refusal: its kind, and what body() writes of it (its code, values and
// texts, where code is empty).
ScheduleAnswer Refused(std::string_view kind, std::string_view code,
                       const std::function<void(JsonWriter&)>& body) {
  JsonWriter json;
  json.BeginObject().Member("outcome", "refused").Key("refusal").BeginObject();
  json.Member("kind", kind);
  if (!code.empty()) {
    json.Member("code", code);
  }
  body(json);
  json.EndObject().EndObject();
  return {std::move(json.text()), {}};
}

// A calendar month, 1 to 12, as the page's choices give it.
std::optional<int32_t> MonthOf(std::string_view text) {
  int32_t month = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), month);
  if (error != std::errc() || end != text.data() + text.size() || month < 1 || month > 12) {
    return std::nullopt;
  }
  return month;
}

std::optional<int32_t> TableSize(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > kMaxScheduleRows) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// text without the white space at either end that a field reader skips
// before a number and a shell strips from an argument.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string_view StrictProblemCode(StrictProblem problem) {
  switch (problem) {
    case StrictProblem::kEmpty:
      return "empty";
    case StrictProblem::kTooLong:
      return "too-long";
    case StrictProblem::kNotNumber:
      return "not-number";
    case StrictProblem::kNotWholeNumber:
      return "not-whole";
    case StrictProblem::kNegative:
      return "negative";
    case StrictProblem::kTooLarge:
      return "too-large";
    case StrictProblem::kTooSmall:
      return "too-small";
  }
  return "not-number";
}

bool SetPlanPart(PlanRequest& request, std::string_view name, std::string_view value) {
  for (std::size_t i = 0; i < std::size(kScheduleFields); ++i) {
    if (name == kScheduleFields[i].part) {
      request.texts[i] = std::string(value);
      return true;
    }
  }
  if (name == "rounding") {
    request.rounding = std::string(value);
    return true;
  }
  if (name == "method") {
    request.method = std::string(value);
    return true;
  }
  if (name == "bonus-share" || name == "bonus-instalment") {
    request.bonus_basis =
        name == "bonus-share" ? plan::BonusBasis::kShare : plan::BonusBasis::kInstallment;
    request.bonus.emplace(value);
    return true;
  }
  if (name == "bonus-months") {
    const std::size_t comma = value.find(',');
    const std::optional<int32_t> first = MonthOf(value.substr(0, comma));
    const std::optional<int32_t> second =
        comma == std::string_view::npos ? std::nullopt : MonthOf(value.substr(comma + 1));
    if (!first || !second || *first == *second) {
      return false;
    }
    request.bonus_months[0] = *first;
    request.bonus_months[1] = *second;
    return true;
  }
  if (name == "first-month") {
    const std::optional<int32_t> month = MonthOf(value);
    request.first_month = month.value_or(1);
    return month.has_value();
  }
  if (name == "due") {
    if (value != "end" && value != "start") {
      return false;
    }
    request.due = value == "start" ? plan::Due::kStart : plan::Due::kEnd;
    return true;
  }
  if (name == "balloon") {
    request.balloon.emplace(value);
    return true;
  }
  if (name == "start") {
    request.start.emplace(value);
    return true;
  }
  if (name == "review") {
    if (value != "5y125" && value != "5y125-lump") {
      return false;
    }
    request.review =
        value == "5y125" ? plan::Review::kFiveYearsCapped : plan::Review::kFiveYearsCappedLump;
    return true;
  }
  if (name == "rate-from") {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
      return false;
    }
    request.rate_changes.push_back(
        {std::string(value.substr(0, colon)), std::string(value.substr(colon + 1))});
    return true;
  }
  if (name == "prepay") {
    const std::size_t first = value.find(':');
    const std::size_t last = value.rfind(':');
    if (first == std::string_view::npos || first == last) {
      return false;
    }
    const std::string_view how = value.substr(last + 1);
    if (how != "shorten" && how != "reduce") {
      return false;
    }
    request.prepayments.push_back({std::string(value.substr(0, first)),
                                   std::string(value.substr(first + 1, last - first - 1)),
                                   how == "reduce" ? plan::PrepayEffect::kLowerInstallment
                                                   : plan::PrepayEffect::kShortenTerm});
    return true;
  }
  std::string* const names[] = {&request.names.principal,  &request.names.rate,
                                &request.names.rounding,   &request.names.policy,
                                &request.names.prepayment, &request.names.rate_change,
                                &request.names.balloon,    &request.names.due,
                                &request.names.review,     &request.names.start};
  constexpr std::string_view kNameParts[] = {
      "principal-name", "rate-name",    "rounding-name", "policy-name", "prepay-name",
      "rate-from-name", "balloon-name", "due-name",      "review-name", "start-name"};
  for (std::size_t i = 0; i < std::size(kNameParts); ++i) {
    if (name == kNameParts[i]) {
      *names[i] = std::string(value);
      return true;
    }
  }
  int32_t* const sizes[] = {&request.table_all, &request.table_head, &request.table_tail};
  constexpr std::string_view kSizeNames[] = {"table-all", "table-head", "table-tail"};
  for (std::size_t i = 0; i < std::size(kSizeNames); ++i) {
    if (name == kSizeNames[i]) {
      const std::optional<int32_t> size = TableSize(value);
      if (size) {
        *sizes[i] = *size;
      }
      return size.has_value();
    }
  }
  return false;
}

namespace {

// What the strict readers say of field i's text, as tovel-calc would take
// it as an argument: nothing, or the reason it is refused.
std::optional<StrictProblem> FieldProblem(std::size_t i, std::string_view text) {
  if (kScheduleFields[i].decimal) {
    return StrictDecimalProblem(text);
  }
  if (StrictProblem why{}; !ReadStrictCount(text, why, 1)) {
    return why;
  }
  return std::nullopt;
}

// A field's refusal: its code, and its values (the field's id and its
// text, or, too long, its size and the limit).
void WriteFieldProblem(JsonWriter& json, std::size_t i, std::string_view text,
                       StrictProblem problem) {
  json.Member("code", StrictProblemCode(problem));
  json.Key("values").BeginObject().Member("field", kScheduleFields[i].id);
  WriteRefusedText(json, problem, text);
  json.EndObject();
}

// The refusal of a bonus's, a balloon's, a start's, a prepayment's or a
// rate change's text: the part, the index as given of the prepayment or
// rate change (by the name `list`), and the text (or its size and the
// limit); a year-month's refusal (problem empty) by its code.
void WritePartProblem(JsonWriter& json, std::string_view part, std::optional<std::size_t> index,
                      std::string_view text, std::optional<StrictProblem> problem,
                      std::string_view list = "prepayment", std::string_view code = {}) {
  json.Member("code", problem ? StrictProblemCode(*problem) : code);
  json.Key("values").BeginObject().Member("part", part);
  if (index) {
    json.Member(list, static_cast<int64_t>(*index));
  }
  if (problem) {
    WriteRefusedText(json, *problem, text);
  } else {
    json.Member("text", text);
  }
  json.EndObject();
}

// A year-month's text as tovel-calc reads it: the year-month, or the code
// of its refusal ("not-year-month", "not-month").
std::optional<plan::YearMonth> ReadMonth(std::string_view text, std::string_view& code) {
  plan::YearMonthProblem why{};
  const std::optional<plan::YearMonth> month = plan::ReadYearMonth(text, why);
  code = why == plan::YearMonthProblem::kMonth ? "not-month" : "not-year-month";
  return month;
}

// A prepayment's or a rate change's row as tovel-calc reads it: a count
// from 1, or (digits, then a hyphen) the year-month of a row of the
// calendar. Nothing otherwise, with the strict reader's problem set or, for
// a year-month, its code ("month-not-dated" without a calendar,
// "month-not-row" where no row falls).
std::optional<int32_t> ReadRow(std::string_view text, const std::optional<plan::Calendar>& calendar,
                               std::optional<StrictProblem>& problem, std::string_view& code) {
  const std::size_t hyphen = text.find('-');
  if (hyphen != std::string_view::npos && hyphen > 0 &&
      text.find_first_not_of("0123456789") == hyphen) {
    const std::optional<plan::YearMonth> month = ReadMonth(text, code);
    if (!month) {
      return std::nullopt;
    }
    if (!calendar) {
      code = "month-not-dated";
      return std::nullopt;
    }
    code = "month-not-row";
    return calendar->RowOf(*month);
  }
  StrictProblem why{};
  const std::optional<int32_t> row = ReadStrictCount(text, why, 1);
  if (!row) {
    problem = why;
  }
  return row;
}

}  // namespace

namespace {

// The request's plan and its schedule, made but not run, as tovel-calc
// makes them of its arguments; the answer that refuses it otherwise. The
// plan's texts are views into the request.
std::optional<ScheduleAnswer> Prepare(const PlanRequest& request, plan::Plan& plan,
                                      std::optional<plan::Calendar>& calendar,
                                      std::optional<plan::Schedule>& schedule) {
  // Each text as tovel-calc would take it as an argument, in its order (the
  // amount and the rate, then the two counts); the first refused decides.
  std::string_view texts[std::size(kScheduleFields)];
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    texts[i] = Trimmed(request.texts[i]);
    if (const std::optional<StrictProblem> problem = FieldProblem(i, texts[i])) {
      return Refused("field", {},
                     [&](JsonWriter& json) { WriteFieldProblem(json, i, texts[i], *problem); });
    }
  }
  const std::optional<plan::RoundingPolicy> policy = plan::FindPreset(request.rounding);
  if (!policy) {
    return Refused("request", "unknown-rounding", [&](JsonWriter& json) {
      json.Key("values").BeginObject().Member("rounding", request.rounding).EndObject();
    });
  }
  const ScheduleMethod* method = nullptr;
  for (const ScheduleMethod& m : kScheduleMethods) {
    if (m.name == request.method) {
      method = &m;
    }
  }
  if (!method) {
    return Refused("request", "unknown-method", [&](JsonWriter& json) {
      json.Key("values").BeginObject().Member("method", request.method).EndObject();
    });
  }

  // A start dates the rows, from the loan's per-year and count as the
  // calculator reads them.
  plan.loan = {texts[0], texts[1], texts[2], texts[3]};
  const plan::Loan loan = plan::LoanOf(plan.loan);
  if (request.start) {
    const std::string_view text = Trimmed(*request.start);
    std::string_view code;
    const std::optional<plan::YearMonth> start = ReadMonth(text, code);
    if (!start) {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "start", std::nullopt, text, std::nullopt, {}, code);
      });
    }
    plan::CalendarProblem problem{};
    calendar = plan::CalendarOf(*start, loan.per_year, loan.count, problem);
    if (!calendar) {
      // (The year-month the last row would fall in, past 9999-12.)
      const plan::Calendar past{*start, std::max(plan::MonthsPerRow(loan.per_year), 1)};
      const std::string month = plan::YearMonthText(past.MonthOf(loan.count));
      return Refused("plan", {}, [&](JsonWriter& json) {
        json.Member("input", "start");
        WriteText(json, texts::CalendarProblemText(problem),
                  {{"start", request.names.start}, {"per_year", texts[2]}, {"month", month}});
      });
    }
    plan.start = start;
  }

  // The bonus's and the prepayments' texts as tovel-calc takes its
  // options: the bonus amount, then each prepayment's row and amount.
  const std::string_view bonus = request.bonus ? Trimmed(*request.bonus) : std::string_view();
  if (request.bonus) {
    if (const std::optional<StrictProblem> problem = StrictDecimalProblem(bonus)) {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "bonus", std::nullopt, bonus, *problem);
      });
    }
  }
  const std::string_view balloon = request.balloon ? Trimmed(*request.balloon) : std::string_view();
  if (request.balloon) {
    if (const std::optional<StrictProblem> problem = StrictDecimalProblem(balloon)) {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "balloon", std::nullopt, balloon, *problem);
      });
    }
  }
  const std::size_t prepayment_count = request.prepayments.size();
  std::vector<int32_t> rows(prepayment_count);
  for (std::size_t i = 0; i < prepayment_count; ++i) {
    const std::string_view row = Trimmed(request.prepayments[i].row);
    std::optional<StrictProblem> why;
    std::string_view code;
    if (const std::optional<int32_t> value = ReadRow(row, calendar, why, code)) {
      rows[i] = *value;
    } else {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "prepay-row", i, row, why, "prepayment", code);
      });
    }
    const std::string_view amount = Trimmed(request.prepayments[i].amount);
    if (const std::optional<StrictProblem> problem = StrictDecimalProblem(amount)) {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "prepay-amount", i, amount, *problem);
      });
    }
  }

  // Each rate change's row, then its rate.
  std::vector<plan::RateChange> rate_changes;
  for (std::size_t i = 0; i < request.rate_changes.size(); ++i) {
    const std::string_view row = Trimmed(request.rate_changes[i].row);
    std::optional<StrictProblem> why;
    std::string_view code;
    const std::optional<int32_t> value = ReadRow(row, calendar, why, code);
    if (!value) {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "rate-row", i, row, why, "rate_change", code);
      });
    }
    const std::string_view rate = Trimmed(request.rate_changes[i].rate);
    if (const std::optional<StrictProblem> problem = StrictDecimalProblem(rate)) {
      return Refused("field", {}, [&](JsonWriter& json) {
        WritePartProblem(json, "rate-rate", i, rate, *problem, "rate_change");
      });
    }
    rate_changes.push_back({*value, rate});
  }

  // The plan as tovel-calc makes it of its arguments: the loan's texts
  // (read as the fields read them, with 返済額計算's instalment), the
  // preset, the method, the bonus, the prepayments in row order (those
  // of one row in the order given), the rate changes, when the instalments
  // fall due and the balloon.
  plan.policy = *policy;
  plan.method = method->method;
  if (request.bonus) {
    plan::Bonus part;
    part.basis = request.bonus_basis;
    part.amount = bonus;
    part.first_month = request.first_month;
    part.months[0] = request.bonus_months[0];
    part.months[1] = request.bonus_months[1];
    plan.bonus = part;
  }
  // (An insertion sort, stable: a plan has a few prepayments, and the
  // library's stable sort would add 3 KB to the page's module.)
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < prepayment_count; ++i) {
    auto at = order.end();
    while (at != order.begin() && rows[*(at - 1)] > rows[i]) {
      --at;
    }
    order.insert(at, i);
  }
  for (const std::size_t i : order) {
    plan.prepayments.push_back(
        {rows[i], Trimmed(request.prepayments[i].amount), request.prepayments[i].effect});
  }
  plan.rate_changes = std::move(rate_changes);
  plan.due = request.due;
  plan.balloon = balloon;
  plan.review = request.review;
  plan::PlanRefusal refusal{};
  schedule = plan::Schedule::Make(loan, plan, refusal);
  if (!schedule) {
    // In the shared table's words, with the page's names for what they name.
    const bool on_rate_change = refusal.input == plan::PlanInput::kRateChange;
    const texts::PlanText text = texts::PlanProblemText(
        refusal.problem, {plan.policy, request.rounding, false, on_rate_change});
    const std::string amount = FormatAmount(loan.installment);
    const PlanNames& names = request.names;
    const bool on_prepayment = refusal.input == plan::PlanInput::kPrepayment;
    const std::size_t given = on_prepayment ? order[refusal.prepayment] : 0;
    const std::string prepayment =
        on_prepayment ? names.prepayment + std::to_string(given + 1) : std::string();
    // A rate change's texts speak of its rate as the rate.
    const std::string rate_change =
        on_rate_change ? names.rate_change + std::to_string(refusal.rate_change + 1)
                       : std::string();
    const std::string row = on_prepayment ? std::to_string(rows[given])
                            : on_rate_change
                                ? std::to_string(plan.rate_changes[refusal.rate_change].row)
                                : std::string();
    const std::string count = std::to_string(loan.count);
    const std::string limit = FormatAmount(plan::GrownPrincipal(
        loan.principal, loan.annual_rate, loan.per_year, loan.count, plan.due));
    return Refused("plan", {}, [&](JsonWriter& json) {
      if (refusal.input == plan::PlanInput::kBonus) {
        json.Member("input", "bonus");
      } else if (on_prepayment) {
        json.Member("input", "prepayment").Member("prepayment", static_cast<int64_t>(given));
      } else if (on_rate_change) {
        json.Member("input", "rate-change")
            .Member("rate_change", static_cast<int64_t>(refusal.rate_change));
      } else if (refusal.input == plan::PlanInput::kBalloon) {
        json.Member("input", "balloon");
      } else if (refusal.input == plan::PlanInput::kDue) {
        json.Member("input", "due");
      } else if (refusal.input == plan::PlanInput::kReview) {
        json.Member("input", "review");
      }
      WriteText(
          json, text,
          {{"principal", names.principal},
           {"rate", on_rate_change ? std::string_view(rate_change) : std::string_view(names.rate)},
           {"rate_change", rate_change},
           {"balloon", names.balloon},
           {"due", names.due},
           {"review", names.review},
           {"limit", limit},
           {"rounding", names.rounding},
           {"policy", names.policy.empty() ? std::string_view(request.rounding)
                                           : std::string_view(names.policy)},
           {"amount", amount},
           {"prepayment", prepayment},
           {"row", row},
           {"count", count},
           {"unit", plan.policy.minor_unit() == 1 ? "0.01" : "1"}});
    });
  }
  return std::nullopt;
}

}  // namespace

ScheduleAnswer MakeSchedule(const PlanRequest& request) {
  plan::Plan plan;
  std::optional<plan::Calendar> calendar;
  std::optional<plan::Schedule> schedule;
  if (std::optional<ScheduleAnswer> refused = Prepare(request, plan, calendar, schedule)) {
    return std::move(*refused);
  }
  CsvText csv_text;
  const plan::ScheduleColumns columns{plan.bonus.has_value(), !plan.prepayments.empty(),
                                      !plan.rate_changes.empty(),
                                      plan.review != plan::Review::kNone};
  plan::CsvSchedule csv(columns, calendar, csv_text);
  csv.Begin();
  PageRows page_rows(request, columns, csv);
  const std::optional<plan::ScheduleTotals> totals = schedule->Run(page_rows);
  JsonWriter json;
  json.BeginObject().Member("outcome", totals ? "whole" : "cut");
  json.Key("columns")
      .BeginObject()
      .Key("bonus")
      .Raw(columns.bonus ? "true" : "false")
      .Key("prepayment")
      .Raw(columns.prepayment ? "true" : "false")
      .Key("rate")
      .Raw(columns.rate ? "true" : "false")
      .Key("unpaid_interest")
      .Raw(columns.unpaid_interest ? "true" : "false")
      .EndObject();
  if (calendar) {
    json.Key("calendar")
        .BeginObject()
        .Member("start", plan::YearMonthText(calendar->start))
        .Member("months_per_row", calendar->months_per_row)
        .EndObject();
  }
  page_rows.Write(json, !totals);
  if (!totals) {
    json.EndObject();
    return {std::move(json.text()), {}};
  }
  const plan::ScheduleNotes notes = schedule->notes();
  csv.End(*totals, notes);
  json.Key("totals")
      .BeginObject()
      .Member("repaid", FormatAmount(totals->repaid))
      .Member("interest", FormatAmount(totals->interest))
      .Member("principal", FormatAmount(totals->principal))
      .Member("repaid_less_principal", FormatAmount(totals->repaid_less_principal))
      .Member("prepaid", FormatAmount(totals->prepaid))
      .Member("unpaid_interest_accrued", FormatAmount(totals->unpaid_interest_accrued))
      .Member("unpaid_interest_at_end", FormatAmount(totals->unpaid_interest_at_end));
  if (calendar) {
    json.Member("last_month", plan::YearMonthText(calendar->MonthOf(totals->rows)));
  }
  json.EndObject();
  WriteNotes(json, *totals, notes);
  json.EndObject();
  return {std::move(json.text()), std::move(csv_text.text())};
}

std::string CheckPlanFields(const PlanRequest& request) {
  JsonWriter json;
  json.BeginObject().Key("fields").BeginArray();
  bool taken = true;
  for (std::size_t i = 0; i < std::size(kScheduleFields); ++i) {
    const std::string_view text = Trimmed(request.texts[i]);
    json.BeginObject();
    if (const std::optional<StrictProblem> problem = FieldProblem(i, text)) {
      WriteFieldProblem(json, i, text, *problem);
      taken = false;
    } else {
      json.Member("field", kScheduleFields[i].id);
    }
    json.EndObject();
  }
  json.EndArray();
  if (taken && request.review != plan::Review::kNone) {
    plan::Plan plan;
    std::optional<plan::Calendar> calendar;
    std::optional<plan::Schedule> schedule;
    if (const std::optional<ScheduleAnswer> refused = Prepare(request, plan, calendar, schedule)) {
      json.Key("plan").Raw(refused->json);
    }
  }
  json.EndObject();
  return std::move(json.text());
}

}  // namespace tovel::web
