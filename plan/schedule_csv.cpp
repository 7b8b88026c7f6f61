#include "plan/schedule_csv.h"

#include <charconv>
#include <initializer_list>

#include "arith/field_value.h"

namespace tovel::plan {
namespace {

void AppendNumber(std::string& out, int32_t number) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  out.append(buffer, end);
}

void AppendAmounts(std::string& out, std::initializer_list<double> values) {
  for (double v : values) {
    out += ',';
    out += FormatAmount(v);
  }
}

}  // namespace

void CsvSchedule::Begin() {
  line_ = calendar_ ? "number,month,instalment,interest,principal,balance"
                    : "number,instalment,interest,principal,balance";
  if (columns_.bonus) {
    line_ += ",bonus_instalment,bonus_interest,bonus_principal";
  }
  if (columns_.prepayment) {
    line_ += ",prepayment";
  }
  if (columns_.rate) {
    line_ += ",rate";
  }
  if (columns_.unpaid_interest) {
    line_ += ",unpaid_interest";
  }
  line_ += "\r\n";
  out_.Write(line_);
}

bool CsvSchedule::Row(const ScheduleRow& row) {
  line_.clear();
  AppendNumber(line_, row.number);
  if (calendar_) {
    line_ += ',';
    line_ += YearMonthText(calendar_->MonthOf(row.number));
  }
  AppendAmounts(line_, {row.installment, row.interest, row.principal, row.balance});
  if (columns_.bonus) {
    AppendAmounts(line_, {row.bonus_installment, row.bonus_interest, row.bonus_principal});
  }
  if (columns_.prepayment) {
    AppendAmounts(line_, {row.prepayment});
  }
  if (columns_.rate) {
    // The rate in force, on every row.
    if (!row.rate.empty()) {
      rate_ = row.rate;
    }
    line_ += ',';
    line_ += rate_;
  }
  if (columns_.unpaid_interest) {
    AppendAmounts(line_, {row.unpaid_interest});
  }
  line_ += "\r\n";
  out_.Write(line_);
  return out_.ok();
}

void CsvSchedule::End(const ScheduleTotals& totals, const ScheduleNotes& notes) {
  line_ = calendar_ ? "total," : "total";
  AppendAmounts(line_, {totals.repaid, totals.interest, totals.principal});
  line_ += ',';
  if (columns_.bonus) {
    line_ += ",,,";
  }
  if (columns_.prepayment) {
    AppendAmounts(line_, {totals.prepaid});
  }
  if (columns_.rate) {
    line_ += ',';
  }
  if (columns_.unpaid_interest) {
    line_ += ',';
  }
  line_ += "\r\n";
  out_.Write(line_);
  if (totals.rows < notes.count) {
    std::string rows;
    AppendNumber(rows, totals.rows);
    Note("ends-after-row", rows);
  }
  if (notes.never_repays) {
    Note("instalment-does-not-exceed-interest", {});
  }
  if (totals.last_balance != 0) {
    Note("repaid-less-principal", FormatAmount(totals.repaid_less_principal));
    Note("balance-left", FormatAmount(totals.last_balance));
  }
  if (notes.prepayments) {
    Note("repaid-with-prepayments", FormatAmount(totals.repaid_with_prepayments));
    Note("interest-saved", FormatAmount(totals.interest_saved));
  }
  if (totals.prepayments_cost_interest) {
    Note("prepayments-cost-interest", {});
  }
  // Options on rows the schedule did not reach: how many, from which row.
  const auto not_reached = [this](std::string_view what, int32_t count, int32_t first) {
    if (count > 0) {
      std::string n;
      std::string row;
      AppendNumber(n, count);
      AppendNumber(row, first);
      Note(what, n, row);
    }
  };
  not_reached("prepayments-not-paid", totals.unpaid_prepayments, totals.first_unpaid_row);
  not_reached("rate-changes-not-reached", totals.unreached_rate_changes,
              totals.first_unreached_rate_row);
  if (totals.inexact_from_row > 0) {
    std::string row;
    AppendNumber(row, totals.inexact_from_row);
    Note("inexact-from-row", row);
  }
  if (totals.unpaid_interest_accrued != 0) {
    Note("unpaid-interest-accrued", FormatAmount(totals.unpaid_interest_accrued));
    Note("unpaid-interest-at-end", FormatAmount(totals.unpaid_interest_at_end));
  }
  if (calendar_) {
    Note("last-month", YearMonthText(calendar_->MonthOf(totals.rows)));
  }
}

// A line "note,<what>,<value>" filled to the header's number of fields.
void CsvSchedule::Note(std::string_view what, std::string_view value, std::string_view more) {
  line_ = "note,";
  line_ += what;
  line_ += ',';
  line_ += value;
  line_ += ',';
  line_ += more;
  line_ += ',';
  if (calendar_) {
    line_ += ',';
  }
  if (columns_.bonus) {
    line_ += ",,,";
  }
  if (columns_.prepayment) {
    line_ += ',';
  }
  if (columns_.rate) {
    line_ += ',';
  }
  if (columns_.unpaid_interest) {
    line_ += ',';
  }
  line_ += "\r\n";
  out_.Write(line_);
}

}  // namespace tovel::plan
