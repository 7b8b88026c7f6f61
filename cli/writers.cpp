#include "cli/writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "arith/field_value.h"
#include "cli/messages.h"
#include "cli/utf8.h"
#include "texts/plan_texts.h"

namespace tovel::cli {
namespace {

void Pad(Output& out, std::size_t width, std::size_t used) {
  for (; used < width; ++used) {
    out.Write(' ');
  }
}

// text right-aligned in width columns.
void Right(Output& out, std::string_view text, std::size_t width) {
  Pad(out, width, DisplayWidth(text));
  out.Write(text);
}

std::string NumberText(int32_t number) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  return std::string(buffer, end);
}

class TableWriter : public ScheduleWriter {
 public:
  TableWriter(Language language, plan::ScheduleColumns columns, const ScheduleTime& time,
              TableWidths widths, Output& out)
      : language_(language),
        headings_(Headings(language)),
        columns_(columns),
        time_(time),
        month_heading_(texts::Template(texts::PlanText::kHeadingMonth, language)),
        month_width_(std::max<std::size_t>(7, DisplayWidth(month_heading_))),
        rate_heading_(texts::Template(texts::PlanText::kHeadingRate, language)),
        unpaid_heading_(texts::Template(texts::PlanText::kHeadingUnpaidInterest, language)),
        widths_(widths),
        out_(out) {}

  void Begin() override {
    Right(out_, headings_.number, widths_.number);
    if (time_.calendar) {
      MonthCell(month_heading_);
    }
    for (std::string_view h :
         {headings_.installment, headings_.interest, headings_.principal, headings_.balance}) {
      Cell(h);
    }
    if (columns_.bonus) {
      Cell(headings_.bonus);
    }
    if (columns_.prepayment) {
      Cell(headings_.prepayment);
    }
    if (columns_.unpaid_interest) {
      Cell(unpaid_heading_);
    }
    if (columns_.rate) {
      RateCell(rate_heading_);
    }
    out_.Write('\n');
  }

  bool Row(const plan::ScheduleRow& row) override {
    Right(out_, NumberText(row.number), widths_.number);
    if (time_.calendar) {
      MonthCell(plan::YearMonthText(time_.calendar->MonthOf(row.number)));
    }
    for (double v : {row.installment, row.interest, row.principal, row.balance}) {
      Cell(FormatAmount(v));
    }
    // The optional columns stay empty on most rows; nothing trails a line.
    const bool bonus = columns_.bonus && row.bonus;
    const bool prepayment = columns_.prepayment && row.prepayment != 0;
    // The rate, last, on the rows where it changes (and row 1).
    const bool rate = columns_.rate && !row.rate.empty();
    if (bonus || (columns_.bonus && (prepayment || rate))) {
      Cell(bonus ? FormatAmount(row.bonus_installment) : std::string());
    }
    if (prepayment || (columns_.prepayment && rate)) {
      Cell(prepayment ? FormatAmount(row.prepayment) : std::string());
    }
    // (A plan with reviews has neither a bonus nor prepayments.)
    const bool unpaid = columns_.unpaid_interest && row.unpaid_interest != 0;
    if (unpaid || (columns_.unpaid_interest && rate)) {
      Cell(unpaid ? FormatAmount(row.unpaid_interest) : std::string());
    }
    if (rate) {
      RateCell(row.rate);
    }
    out_.Write('\n');
    return out_.ok();
  }

  void End(const plan::ScheduleTotals& totals, const plan::ScheduleNotes& notes) override {
    Right(out_, headings_.totals, widths_.number);
    if (time_.calendar) {
      MonthCell({});
    }
    for (double v : {totals.repaid, totals.interest, totals.principal}) {
      Cell(FormatAmount(v));
    }
    if (columns_.prepayment) {
      Cell(std::string());  // the balance
      if (columns_.bonus) {
        Cell(std::string());
      }
      Cell(FormatAmount(totals.prepaid));
    }
    out_.Write('\n');
    // The term (and the last month) first: it describes the rows above, the
    // notes after it what the plan found.
    out_.Write(TimeNoteText(language_, totals.rows, time_.per_year, time_.calendar));
    out_.Write(ScheduleNoteText(language_, totals, notes));
  }

 private:
  void Cell(std::string_view text) {
    out_.Write("  ");
    Right(out_, text, widths_.amount);
  }
  void MonthCell(std::string_view text) {
    out_.Write("  ");
    Right(out_, text, month_width_);
  }
  void RateCell(std::string_view text) {
    out_.Write("  ");
    Right(out_, text, DisplayWidth(rate_heading_));
  }

  Language language_;
  const TableHeadings& headings_;
  plan::ScheduleColumns columns_;
  ScheduleTime time_;
  std::string_view month_heading_;
  std::size_t month_width_;
  std::string_view rate_heading_;
  std::string_view unpaid_heading_;
  TableWidths widths_;
  Output& out_;
};

// The core's CSV (plan/schedule_csv.h), written to the output.
class CsvWriter : public ScheduleWriter, private plan::TextSink {
 public:
  CsvWriter(plan::ScheduleColumns columns, std::optional<plan::Calendar> calendar, Output& out)
      : out_(out), csv_(columns, calendar, *this) {}

  void Begin() override { csv_.Begin(); }
  bool Row(const plan::ScheduleRow& row) override { return csv_.Row(row); }
  void End(const plan::ScheduleTotals& totals, const plan::ScheduleNotes& notes) override {
    csv_.End(totals, notes);
  }

 private:
  void Write(std::string_view text) override { out_.Write(text); }
  bool ok() const override { return out_.ok(); }

  Output& out_;
  plan::CsvSchedule csv_;
};

// One object; one row per line so that line tools can still work on it.
class JsonWriter : public ScheduleWriter {
 public:
  JsonWriter(std::string_view rounding, std::optional<plan::Calendar> calendar, Output& out)
      : rounding_(rounding), calendar_(calendar), out_(out) {}

  void Begin() override {
    out_.Write(R"({"rounding":")");
    out_.Write(rounding_);
    if (calendar_) {
      out_.Write(R"(","start":")");
      out_.Write(plan::YearMonthText(calendar_->start));
    }
    out_.Write(R"(","rows":[)");
  }

  bool Row(const plan::ScheduleRow& row) override {
    out_.Write(first_ ? "\n" : ",\n");
    first_ = false;
    out_.Write(R"({"number":)");
    out_.Write(NumberText(row.number));
    if (calendar_) {
      out_.Write(R"(,"month":")");
      out_.Write(plan::YearMonthText(calendar_->MonthOf(row.number)));
      out_.Write('"');
    }
    Members(false, {{"instalment", row.installment},
                    {"interest", row.interest},
                    {"principal", row.principal},
                    {"balance", row.balance}});
    if (row.bonus) {
      out_.Write(R"(,"bonus":{)");
      Members(true, {{"instalment", row.bonus_installment},
                     {"interest", row.bonus_interest},
                     {"principal", row.bonus_principal}});
      out_.Write('}');
    }
    if (row.prepayment != 0) {
      Members(false, {{"prepayment", row.prepayment}});
    }
    // The annual rate as given, on row 1 and the rows where it changes.
    if (!row.rate.empty()) {
      out_.Write(R"(,"rate":")");
      out_.Write(row.rate);
      out_.Write('"');
    }
    if (row.unpaid_interest != 0) {
      Members(false, {{"unpaid_interest", row.unpaid_interest}});
    }
    out_.Write('}');
    return out_.ok();
  }

  void End(const plan::ScheduleTotals& totals, const plan::ScheduleNotes& notes) override {
    out_.Write(
        "\n],\n"
        R"("totals":{)");
    Members(true, {{"repaid", totals.repaid},
                   {"interest", totals.interest},
                   {"principal", totals.principal}});
    if (notes.prepayments) {
      Members(false, {{"prepaid", totals.prepaid}, {"interest_saved", totals.interest_saved}});
    }
    if (totals.last_balance != 0) {
      Members(false, {{"balance_left", totals.last_balance}});
    }
    // The totals as lenders quote them, after the others.
    if (notes.prepayments) {
      Members(false, {{"repaid_with_prepayments", totals.repaid_with_prepayments}});
    }
    if (totals.last_balance != 0) {
      Members(false, {{"repaid_less_principal", totals.repaid_less_principal}});
    }
    if (totals.unpaid_interest_accrued != 0) {
      Members(false, {{"unpaid_interest_accrued", totals.unpaid_interest_accrued},
                      {"unpaid_interest_at_end", totals.unpaid_interest_at_end}});
    }
    out_.Write('}');
    if (totals.rows < notes.count) {
      out_.Write(R"(,"ends_early":{"rows":)");
      out_.Write(NumberText(totals.rows));
      out_.Write(R"(,"count":)");
      out_.Write(NumberText(notes.count));
      out_.Write('}');
    }
    if (notes.never_repays) {
      out_.Write(R"(,"instalment_does_not_exceed_interest":true)");
    }
    if (totals.prepayments_cost_interest) {
      out_.Write(R"(,"prepayments_cost_interest":true)");
    }
    CountFromRow(R"(,"prepayments_not_paid":{"count":)", totals.unpaid_prepayments,
                 totals.first_unpaid_row);
    CountFromRow(R"(,"rate_changes_not_reached":{"count":)", totals.unreached_rate_changes,
                 totals.first_unreached_rate_row);
    if (totals.inexact_from_row > 0) {
      out_.Write(R"(,"inexact_from_row":)");
      out_.Write(NumberText(totals.inexact_from_row));
    }
    if (calendar_) {
      out_.Write(R"(,"last_month":")");
      out_.Write(plan::YearMonthText(calendar_->MonthOf(totals.rows)));
      out_.Write('"');
    }
    out_.Write("}\n");
  }

 private:
  struct Member {
    std::string_view name;
    double value;
  };
  // "name":amount members, each after a comma unless it opens the object.
  // Options on rows the schedule did not reach: how many, from which row
  // (nothing when none).
  void CountFromRow(std::string_view opening, int32_t count, int32_t row) {
    if (count > 0) {
      out_.Write(opening);
      out_.Write(NumberText(count));
      out_.Write(R"(,"from_row":)");
      out_.Write(NumberText(row));
      out_.Write('}');
    }
  }

  void Members(bool opens_object, std::initializer_list<Member> members) {
    for (const Member& m : members) {
      if (!opens_object) {
        out_.Write(',');
      }
      opens_object = false;
      out_.Write('"');
      out_.Write(m.name);
      out_.Write(R"(":)");
      out_.Write(JsonAmount(m.value));
    }
  }

  std::string_view rounding_;
  std::optional<plan::Calendar> calendar_;
  Output& out_;
  bool first_ = true;
};

}  // namespace

std::string JsonNumber(double value) {
  if (std::isnan(value)) {
    return "\"NaN\"";
  }
  if (std::isinf(value)) {
    return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string JsonAmount(double value) {
  return R"({"text":")" + FormatAmount(value) + R"(","value":)" + JsonNumber(value) + "}";
}

TableWidths TableWidthsFor(const plan::Loan& loan, double largest, plan::ScheduleColumns columns,
                           Language language) {
  const TableHeadings& headings = Headings(language);
  TableWidths widths{0, 0};
  for (std::string_view h : {headings.number, headings.totals}) {
    widths.number = std::max(widths.number, DisplayWidth(h));
  }
  widths.number = std::max(widths.number, NumberText(loan.count).size());
  for (std::string_view h :
       {headings.installment, headings.interest, headings.principal, headings.balance}) {
    widths.amount = std::max(widths.amount, DisplayWidth(h));
  }
  if (columns.bonus) {
    widths.amount = std::max(widths.amount, DisplayWidth(headings.bonus));
  }
  if (columns.prepayment) {
    widths.amount = std::max(widths.amount, DisplayWidth(headings.prepayment));
  }
  if (columns.unpaid_interest) {
    widths.amount =
        std::max(widths.amount,
                 DisplayWidth(texts::Template(texts::PlanText::kHeadingUnpaidInterest, language)));
  }
  const double total = static_cast<double>(loan.count) * largest;
  for (double v : {loan.principal, largest, total, -total}) {
    widths.amount = std::max(widths.amount, FormatAmount(v).size());
  }
  return widths;
}

std::unique_ptr<ScheduleWriter> MakeScheduleWriter(Format format, std::string_view rounding,
                                                   plan::ScheduleColumns columns, Language language,
                                                   TableWidths widths, Output& out) {
  return MakeScheduleWriter(format, rounding, columns, ScheduleTime{}, language, widths, out);
}

std::unique_ptr<ScheduleWriter> MakeScheduleWriter(Format format, std::string_view rounding,
                                                   plan::ScheduleColumns columns,
                                                   const ScheduleTime& time, Language language,
                                                   TableWidths widths, Output& out) {
  switch (format) {
    case Format::kCsv:
      return std::make_unique<CsvWriter>(columns, time.calendar, out);
    case Format::kJson:
      return std::make_unique<JsonWriter>(rounding, time.calendar, out);
    case Format::kTable:
      break;
  }
  return std::make_unique<TableWriter>(language, columns, time, widths, out);
}

void WriteAnswer(Command command, Format format, const Answer& answer, Output& out) {
  if (format != Format::kJson) {
    out.Write(answer.amount.text);
    out.Write('\n');
    out.Write(answer.total.text);
    out.Write('\n');
    return;
  }
  out.Write(command == Command::kPrincipal ? R"({"principal":{"text":")"
                                           : R"({"instalment":{"text":")");
  out.Write(answer.amount.text);
  out.Write(R"(","value":)");
  out.Write(JsonNumber(answer.amount.value));
  out.Write(R"(},"total":{"text":")");
  out.Write(answer.total.text);
  out.Write(R"(","value":)");
  out.Write(JsonNumber(answer.total.value));
  out.Write("}}\n");
}

void WriteCount(Format format, const plan::CountAnswer& count, int32_t per_year,
                const std::optional<plan::Calendar>& calendar, Language language, Output& out) {
  const std::string number = NumberText(count.count);
  // Dated, the year-month of the last repayment (the first's in JSON too).
  const std::string last = calendar ? plan::YearMonthText(calendar->MonthOf(count.count)) : "";
  switch (format) {
    case Format::kTable:
      out.Write(number + "\n" + FormatAmount(count.last_installment) + "\n");
      if (const std::optional<plan::Term> term = plan::TermOf(count.count, per_year)) {
        out.Write(texts::TermText(*term, language) + "\n");
      }
      if (calendar) {
        out.Write(LastMonthText(language, calendar->MonthOf(count.count)));
      }
      break;
    case Format::kCsv:
      out.Write(std::string("count,last_instalment,repaid,interest") +
                (calendar ? ",last_month" : "") + "\r\n" + number + "," +
                FormatAmount(count.last_installment) + "," + FormatAmount(count.repaid) + "," +
                FormatAmount(count.interest) + (calendar ? "," + last : "") + "\r\n");
      break;
    case Format::kJson:
      out.Write(R"({"count":)" + number + R"(,"last_instalment":)" +
                JsonAmount(count.last_installment) + R"(,"repaid":)" + JsonAmount(count.repaid) +
                R"(,"interest":)" + JsonAmount(count.interest) +
                (calendar ? R"(,"start":")" + plan::YearMonthText(calendar->start) +
                                R"(","last_month":")" + last + "\""
                          : "") +
                "}\n");
      break;
  }
}

void WriteRate(Format format, const plan::RateAnswer& rate, Output& out) {
  const std::string printed = FormatAmount(rate.installment);
  const char* exact = rate.exact ? "true" : "false";
  switch (format) {
    case Format::kTable:
      out.Write(rate.rate_text + "\n" + printed + "\n");
      break;
    case Format::kCsv:
      out.Write("rate,instalment,exact\r\n" + rate.rate_text + "," + printed + "," + exact +
                "\r\n");
      break;
    case Format::kJson:
      out.Write(R"({"rate":")" + rate.rate_text + R"(","instalment":)" +
                JsonAmount(rate.installment) + R"(,"exact":)" + exact + "}\n");
      break;
  }
}

void WriteBorrow(Format format, const plan::BorrowResult& result, Language language, Output& out) {
  const std::string unit = std::to_string(static_cast<int64_t>(result.unit));
  const std::string rule(result.rule);
  switch (format) {
    case Format::kTable: {
      const BorrowLabels labels = LabelsOf(language, result.unit);
      const std::string ratio = result.ratio_text + (rule.empty() ? "" : " (" + rule + ")");
      const std::pair<std::string_view, std::string> lines[] = {
          {labels.ratio, ratio},
          {labels.yearly, FormatAmount(result.yearly)},
          {labels.installment, FormatAmount(result.installment)},
          {labels.principal, result.principal.amount.text},
          {labels.borrowable, FormatAmount(result.borrowable)}};
      std::size_t label_width = 0;
      std::size_t value_width = 0;
      for (const auto& [label, value] : lines) {
        label_width = std::max(label_width, DisplayWidth(label));
        value_width = std::max(value_width, DisplayWidth(value));
      }
      for (const auto& [label, value] : lines) {
        out.Write(label);
        Pad(out, label_width + 2, DisplayWidth(label));
        Right(out, value, value_width);
        out.Write('\n');
      }
      break;
    }
    case Format::kCsv:
      out.Write("rule,ratio,yearly,instalment,principal,unit,borrowable\r\n" + rule + "," +
                result.ratio_text + "," + FormatAmount(result.yearly) + "," +
                FormatAmount(result.installment) + "," + result.principal.amount.text + "," + unit +
                "," + FormatAmount(result.borrowable) + "\r\n");
      break;
    case Format::kJson:
      out.Write(R"({"rule":)" + (rule.empty() ? std::string("null") : "\"" + rule + "\"") +
                R"(,"ratio":")" + result.ratio_text + R"(","yearly":)" + JsonAmount(result.yearly) +
                R"(,"instalment":)" + JsonAmount(result.installment) + R"(,"principal":)" +
                JsonAmount(result.principal.amount.value) + R"(,"unit":)" + unit +
                R"(,"borrowable":)" + JsonAmount(result.borrowable) + "}\n");
      break;
  }
}

}  // namespace tovel::cli
