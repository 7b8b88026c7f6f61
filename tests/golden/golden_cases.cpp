#include "golden_cases.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arith/discount_loop.h"
#include "arith/field_value.h"
#include "commands/calc_commands.h"
#include "res/resource.h"

namespace tovel::golden {
namespace {

// Fields as the dialog keeps them: GetWindowTextA copies at most
// capacity - 1 bytes and a zero byte.
class MapFields : public FieldAccess {
 public:
  int GetFieldText(int id, char* buffer, int capacity) override {
    const std::string& text = texts[id];
    const int copied = std::min(static_cast<int>(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
  }
  void SetFieldText(int id, const char* text) override { texts[id] = text; }

  std::map<int, std::string> texts;
};

bool ParseHex(const std::string& token, uint64_t& bits) {
  if (token.size() != 16) {
    return false;
  }
  char* end = nullptr;
  bits = std::strtoull(token.c_str(), &end, 16);
  return end == token.c_str() + token.size();
}

bool ParseInt(const std::string& token, int32_t& value) {
  char* end = nullptr;
  const long long v = std::strtoll(token.c_str(), &end, 10);
  value = static_cast<int32_t>(v);
  return !token.empty() && end == token.c_str() + token.size() && v == value;
}

}  // namespace

std::string EncodeText(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && byte != '%') {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out += hex;
    }
  }
  return out;
}

bool DecodeText(std::string_view token, std::string& text) {
  if (token.empty() || token[0] != '\'') {
    return false;
  }
  text.clear();
  for (std::size_t i = 1; i < token.size(); ++i) {
    if (token[i] != '%') {
      text += token[i];
      continue;
    }
    if (i + 2 >= token.size()) {
      return false;
    }
    const std::string hex(token.substr(i + 1, 2));
    char* end = nullptr;
    const unsigned long byte = std::strtoul(hex.c_str(), &end, 16);
    if (hex.size() != 2 || end != hex.c_str() + 2 || byte == 0) {
      return false;
    }
    text += static_cast<char>(byte);
    i += 2;
  }
  return true;
}

std::string Hex(uint64_t bits) {
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, bits);
  return buffer;
}

std::size_t InputCount(std::string_view kind) {
  if (kind == "L") {
    return 3;
  }
  if (kind == "P" || kind == "F") {
    return 2;
  }
  if (kind == "C") {
    return 6;
  }
  return 0;
}

bool Compute(const std::vector<std::string>& inputs, std::vector<std::string>& outputs,
             std::string* error) {
  outputs.clear();
  if (inputs.empty() || InputCount(inputs[0]) != inputs.size()) {
    *error = "unknown kind or wrong number of inputs";
    return false;
  }
  const std::string& kind = inputs[0];
  if (kind == "L") {
    uint64_t b = 0;
    int32_t count = 0;
    if (!ParseHex(inputs[1], b) || !ParseInt(inputs[2], count)) {
      *error = "malformed loop inputs";
      return false;
    }
    const internal::DiscountState st = internal::RunDiscountLoop(std::bit_cast<double>(b), count);
    outputs = {Hex(std::bit_cast<uint64_t>(st.sum.m)), std::to_string(st.sum.e),
               Hex(std::bit_cast<uint64_t>(st.factor.m)), std::to_string(st.factor.e)};
    return true;
  }
  if (kind == "P") {
    std::string text;
    if (!DecodeText(inputs[1], text)) {
      *error = "malformed text";
      return false;
    }
    outputs = {Hex(std::bit_cast<uint64_t>(ParseDecimalField(text)))};
    return true;
  }
  if (kind == "F") {
    uint64_t bits = 0;
    if (!ParseHex(inputs[1], bits)) {
      *error = "malformed bits";
      return false;
    }
    outputs = {FormatAmount(std::bit_cast<double>(bits))};
    return true;
  }
  // C: a whole command.
  const bool payment = inputs[1] == "I";
  if (!payment && inputs[1] != "P") {
    *error = "unknown command";
    return false;
  }
  MapFields fields;
  const int ids[] = {payment ? IDC_PRINCIPAL : IDC_PAYMENT_AMOUNT, IDC_ANNUAL_RATE,
                     IDC_PAYMENTS_PER_YEAR, IDC_PAYMENT_COUNT};
  for (int k = 0; k < 4; ++k) {
    if (!DecodeText(inputs[static_cast<std::size_t>(2 + k)], fields.texts[ids[k]])) {
      *error = "malformed field text";
      return false;
    }
  }
  if (payment) {
    CalcPayment(fields);
    outputs = {fields.texts[IDC_PAYMENT_AMOUNT], fields.texts[IDC_TOTAL_REPAYMENT]};
  } else {
    CalcPrincipal(fields);
    outputs = {fields.texts[IDC_PRINCIPAL], fields.texts[IDC_TOTAL_REPAYMENT]};
  }
  return true;
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    fields.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

}  // namespace tovel::golden
