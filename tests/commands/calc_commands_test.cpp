// The two calculation commands, driven through an in-memory field store that
// behaves like GetWindowTextA / SetWindowTextA and records every call: the
// command cases shared by every front end, and what only this store can see
// (the order of the calls, the one buffer, its capacity).
#include "commands/calc_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "calculator_cases.h"
#include "res/form.h"

namespace tovel {
namespace {

struct Call {
  char op;  // 'g' for a read, 's' for a write
  int id;
  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << (c.op == 'g' ? "get " : "set ") << c.id;
}

class RecordingFields : public FieldAccess {
 public:
  explicit RecordingFields(std::map<int, std::string> texts) : texts_(std::move(texts)) {}

  int GetFieldText(int id, char* buffer, int capacity) override {
    calls_.push_back({'g', id});
    capacities_.push_back(capacity);
    buffers_.insert(buffer);
    const std::string& text = texts_[id];
    const int copied = std::min(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
  }

  void SetFieldText(int id, const char* text) override {
    calls_.push_back({'s', id});
    buffers_.insert(text);
    texts_[id] = text;
  }

  const std::string& text(int id) { return texts_[id]; }
  const std::vector<Call>& calls() const { return calls_; }
  const std::vector<int>& capacities() const { return capacities_; }
  // How many different buffers the calls passed.
  std::size_t buffer_count() const { return buffers_.size(); }

 private:
  std::map<int, std::string> texts_;
  std::vector<Call> calls_;
  std::vector<int> capacities_;
  std::set<const char*> buffers_;
};

// The six fields with the given texts, and the buttons with their labels, so
// that a write to any control would show.
std::map<int, std::string> Form(const cases::Fields& fields) {
  std::map<int, std::string> form;
  for (const cases::FieldId& field : cases::kFieldIds) {
    form[field.id] = fields.*field.text;
  }
  for (const cases::Control& control : cases::kControls) {
    if (control.kind == cases::Kind::kButton) {
      form[control.id] = control.text;
    }
  }
  return form;
}

void Press(cases::Command command, FieldAccess& fields) {
  if (command == cases::Command::kPayment) {
    CalcPayment(fields);
  } else {
    CalcPrincipal(fields);
  }
}

TEST(CalcCommandsTest, CommandCases) {
  for (const cases::CommandCase& c : cases::kCommandCases) {
    SCOPED_TRACE(c.name);
    RecordingFields fields(Form(c.before));
    for (const cases::Step& step : {c.first, c.then}) {
      if (step.command == cases::Command::kNone) {
        continue;
      }
      Press(step.command, fields);
      for (const cases::FieldId& field : cases::kFieldIds) {
        EXPECT_EQ(fields.text(field.id), step.want.*field.text) << "field " << field.id;
      }
    }
    for (const cases::Control& control : cases::kControls) {
      if (control.kind == cases::Kind::kButton) {
        EXPECT_EQ(fields.text(control.id), control.text) << "button " << control.id;
      }
    }
  }
}

// Each command reads its four fields in order, then writes its two; every
// read offers the full buffer, and one buffer serves every call.
TEST(CalcCommandsTest, CommandReadsFourFieldsThenWritesTwoThroughOneBuffer) {
  struct Row {
    cases::Command command;
    const cases::CommandCase& start;
    std::vector<Call> calls;
  };
  const Row rows[] = {
      {cases::Command::kPayment,
       cases::Case("payment_two_monthly_repayments"),
       {{'g', IDC_PRINCIPAL},
        {'g', IDC_ANNUAL_RATE},
        {'g', IDC_PAYMENTS_PER_YEAR},
        {'g', IDC_PAYMENT_COUNT},
        {'s', IDC_PAYMENT_AMOUNT},
        {'s', IDC_TOTAL_REPAYMENT}}},
      {cases::Command::kPrincipal,
       cases::Case("principal_from_instalment"),
       {{'g', IDC_PAYMENT_AMOUNT},
        {'g', IDC_ANNUAL_RATE},
        {'g', IDC_PAYMENTS_PER_YEAR},
        {'g', IDC_PAYMENT_COUNT},
        {'s', IDC_PRINCIPAL},
        {'s', IDC_TOTAL_REPAYMENT}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start.name);
    RecordingFields fields(Form(row.start.before));
    Press(row.command, fields);
    EXPECT_EQ(fields.calls(), row.calls);
    EXPECT_EQ(fields.capacities(), std::vector<int>(4, 1024));
    EXPECT_EQ(fields.buffer_count(), 1u);
  }
}

// The text-level commands give what the dialog shows, on the shared table:
// each first press's two output texts, the doubles behind them (the texts
// are FormatAmount of those, and the values are the arithmetic's own for the
// values read), and the inputs as the field readers read them.
TEST(CalcCommandsTest, TextLevelCommandsGiveTheDialogsTexts) {
  for (const cases::CommandCase& c : cases::kCommandCases) {
    SCOPED_TRACE(c.name);
    const cases::Step& step = c.first;
    if (step.command == cases::Command::kNone) {
      continue;
    }
    const bool payment = step.command == cases::Command::kPayment;
    const FieldTexts texts{payment ? c.before.principal : c.before.installment, c.before.rate,
                           c.before.per_year, c.before.count};
    const Answer answer = payment ? Payment(texts) : Principal(texts);
    EXPECT_EQ(answer.amount.text, payment ? step.want.installment : step.want.principal);
    EXPECT_EQ(answer.total.text, step.want.total);
    const LoanResult expected =
        payment ? ComputeInstallment(answer.inputs.amount, answer.inputs.annual_rate,
                                     answer.inputs.per_year, answer.inputs.count)
                : ComputePrincipal(answer.inputs.amount, answer.inputs.annual_rate,
                                   answer.inputs.per_year, answer.inputs.count);
    EXPECT_EQ(std::bit_cast<uint64_t>(answer.amount.value),
              std::bit_cast<uint64_t>(expected.amount));
    EXPECT_EQ(std::bit_cast<uint64_t>(answer.total.value), std::bit_cast<uint64_t>(expected.total));
    EXPECT_EQ(std::bit_cast<uint64_t>(answer.inputs.amount),
              std::bit_cast<uint64_t>(ParseDecimalField(texts.amount)));
    EXPECT_EQ(answer.inputs.per_year, ParseIntegerField(texts.per_year));
  }
}

// A field longer than the buffer is read only as far as its first 1023
// bytes: here the rate's text ends with "12" at bytes 1021-1022, followed by
// digits that would make it a very different rate.
TEST(CalcCommandsTest, LongFieldIsReadOnlyUpTo1023Bytes) {
  const std::string rate = std::string(1021, ' ') + "12" + std::string(477, '9');
  ASSERT_EQ(rate.size(), 1500u);
  RecordingFields fields({{IDC_PRINCIPAL, "100"},
                          {IDC_ANNUAL_RATE, rate},
                          {IDC_PAYMENTS_PER_YEAR, "12"},
                          {IDC_PAYMENT_COUNT, "2"}});
  CalcPayment(fields);
  EXPECT_EQ(fields.text(IDC_PAYMENT_AMOUNT), "50.75");
  EXPECT_EQ(fields.text(IDC_TOTAL_REPAYMENT), "101.50");
}

}  // namespace
}  // namespace tovel
