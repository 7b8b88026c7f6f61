// The two calculation commands, driven through an in-memory field store that
// behaves like GetWindowTextA / SetWindowTextA and records every call.
#include "dialog/calc_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"

namespace tovel {
namespace {

constexpr int kIdOk = 1;  // the exit button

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
  explicit RecordingFields(std::map<int, std::string> texts) : texts(std::move(texts)) {}

  int GetFieldText(int id, char* buffer, int capacity) override {
    calls.push_back({'g', id});
    capacities.push_back(capacity);
    buffers.insert(buffer);
    const std::string& text = texts[id];
    const int copied = std::min(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
  }

  void SetFieldText(int id, const char* text) override {
    calls.push_back({'s', id});
    buffers.insert(text);
    texts[id] = text;
  }

  std::map<int, std::string> texts;
  std::vector<Call> calls;
  std::vector<int> capacities;
  std::set<const char*> buffers;
};

// Every field of the form, the labels excepted, with the given texts.
std::map<int, std::string> Form(std::string principal, std::string rate, std::string perYear,
                                std::string count, std::string installment = "",
                                std::string total = "") {
  return {{IDC_PRINCIPAL, principal},        {IDC_ANNUAL_RATE, rate},
          {IDC_PAYMENTS_PER_YEAR, perYear},  {IDC_PAYMENT_COUNT, count},
          {IDC_PAYMENT_AMOUNT, installment}, {IDC_TOTAL_REPAYMENT, total}};
}

TEST(CalcCommandsTest, PaymentReadsFourFieldsThenWritesInstallmentAndTotal) {
  RecordingFields fields(Form("100", "12", "12", "2"));
  CalcPayment(fields);

  const std::vector<Call> expected = {{'g', 1000}, {'g', 1001}, {'g', 1002},
                                      {'g', 1003}, {'s', 1004}, {'s', 1007}};
  EXPECT_EQ(fields.calls, expected);
  EXPECT_EQ(fields.texts[IDC_PAYMENT_AMOUNT], "50.75");
  EXPECT_EQ(fields.texts[IDC_TOTAL_REPAYMENT], "101.50");
  // Every read offers the full buffer, and one buffer serves every call.
  EXPECT_EQ(fields.capacities, std::vector<int>(4, 1024));
  EXPECT_EQ(fields.buffers.size(), 1u);
}

TEST(CalcCommandsTest, PrincipalReadsFourFieldsThenWritesPrincipalAndTotal) {
  RecordingFields fields(Form("", "12", "12", "2", "50.75"));
  CalcPrincipal(fields);

  const std::vector<Call> expected = {{'g', 1004}, {'g', 1001}, {'g', 1002},
                                      {'g', 1003}, {'s', 1000}, {'s', 1007}};
  EXPECT_EQ(fields.calls, expected);
  EXPECT_EQ(fields.capacities, std::vector<int>(4, 1024));
  EXPECT_EQ(fields.buffers.size(), 1u);
}

// The displayed instalment is rounded to two decimals, so computing the
// principal back from it does not give the principal first typed.
TEST(CalcCommandsTest, PrincipalFromDisplayedInstallmentDiffersFromTypedPrincipal) {
  RecordingFields fields(Form("100", "6", "12", "12"));
  CalcPayment(fields);
  EXPECT_EQ(fields.texts[IDC_PAYMENT_AMOUNT], "8.61");
  EXPECT_EQ(fields.texts[IDC_TOTAL_REPAYMENT], "103.28");

  CalcPrincipal(fields);
  EXPECT_EQ(fields.texts[IDC_PRINCIPAL], "100.04");
  EXPECT_EQ(fields.texts[IDC_TOTAL_REPAYMENT], "103.32");
}

TEST(CalcCommandsTest, OutputsForDegenerateInput) {
  struct Case {
    const char* name;
    bool payment;  // which command runs
    std::map<int, std::string> form;
    int amountField;
    const char* amount;
    const char* total;
  };
  const Case cases[] = {
      {"all fields empty", false, Form("", "", "", ""), IDC_PRINCIPAL, "0.00", "0.00"},
      // No repayments: an infinite instalment, and 0 times infinity.
      {"repayment count empty", true, Form("100", "12", "12", ""), IDC_PAYMENT_AMOUNT, "1.#J",
       "-1.#J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFields fields(c.form);
    if (c.payment) {
      CalcPayment(fields);
    } else {
      CalcPrincipal(fields);
    }
    EXPECT_EQ(fields.texts[c.amountField], c.amount);
    EXPECT_EQ(fields.texts[IDC_TOTAL_REPAYMENT], c.total);
  }
}

// Neither command rewrites the field it reads its amount from, nor any
// field it does not use.
TEST(CalcCommandsTest, FieldsNotWrittenKeepTheirTextExactly) {
  std::map<int, std::string> form = Form("  100 円 ", " 12", "12 ", "2", "", "");
  form[IDC_CALC_PAYMENT] = "返済額計算";
  form[IDC_CALC_PRINCIPAL] = "元金計算";
  form[kIdOk] = "終了";
  RecordingFields fields(form);
  CalcPayment(fields);

  for (const auto& [id, text] : form) {
    if (id == IDC_PAYMENT_AMOUNT || id == IDC_TOTAL_REPAYMENT)
      continue;
    EXPECT_EQ(fields.texts[id], text) << "field " << id;
  }
  EXPECT_EQ(fields.texts[IDC_PAYMENT_AMOUNT], "50.75");
}

// A field longer than the buffer is read only as far as its first 1023
// bytes: here the rate's text ends with "12" at bytes 1021-1022, followed by
// digits that would make it a very different rate.
TEST(CalcCommandsTest, LongFieldIsReadOnlyUpTo1023Bytes) {
  const std::string rate = std::string(1021, ' ') + "12" + std::string(477, '9');
  ASSERT_EQ(rate.size(), 1500u);
  RecordingFields fields(Form("100", rate, "12", "2"));
  CalcPayment(fields);
  EXPECT_EQ(fields.texts[IDC_PAYMENT_AMOUNT], "50.75");
  EXPECT_EQ(fields.texts[IDC_TOTAL_REPAYMENT], "101.50");
}

}  // namespace
}  // namespace tovel
