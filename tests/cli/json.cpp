#include "json.h"

#include <cmath>
#include <limits>

#include "tests/oracles/nearest_double.h"

namespace tovel::test {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Json> Document() {
    std::optional<Json> value = Value();
    Space();
    if (!value || at_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }
  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      ++at_;
    }
    return at_ > start;
  }

  std::optional<Json> Value() {
    Space();
    if (at_ >= text_.size()) {
      return std::nullopt;
    }
    Json v;
    const char c = text_[at_];
    if (c == '{') {
      return Object();
    }
    if (c == '[') {
      return Array();
    }
    if (c == '"') {
      std::optional<std::string> s = String();
      if (!s) {
        return std::nullopt;
      }
      v.kind = Json::kString;
      v.text = *s;
      return v;
    }
    if (Literal("null")) {
      return v;
    }
    if (Literal("true")) {
      v.kind = Json::kTrue;
      return v;
    }
    if (Literal("false")) {
      v.kind = Json::kFalse;
      return v;
    }
    return Number();
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  std::optional<Json> Number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') {
      ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!(at_ < text_.size() && text_[at_] >= '1' && text_[at_] <= '9') || !Digits()) {
      return std::nullopt;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) {
        return std::nullopt;
      }
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
        ++at_;
      }
      if (!Digits()) {
        return std::nullopt;
      }
    }
    Json v;
    v.kind = Json::kNumber;
    v.text = std::string(text_.substr(start, at_ - start));
    return v;
  }

  // Strings here hold no escapes but \" and \\; control characters are invalid.
  std::optional<std::string> String() {
    ++at_;  // the opening quote
    std::string s;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') {
        return s;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        return std::nullopt;
      }
      if (c == '\\') {
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\\')) {
          return std::nullopt;
        }
        s += text_[at_++];
        continue;
      }
      s += c;
    }
    return std::nullopt;
  }

  std::optional<Json> Array() {
    ++at_;
    Json v;
    v.kind = Json::kArray;
    if (Take(']')) {
      return v;
    }
    do {
      std::optional<Json> item = Value();
      if (!item) {
        return std::nullopt;
      }
      v.items.push_back(std::move(*item));
    } while (Take(','));
    return Take(']') ? std::optional<Json>(std::move(v)) : std::nullopt;
  }

  std::optional<Json> Object() {
    ++at_;
    Json v;
    v.kind = Json::kObject;
    if (Take('}')) {
      return v;
    }
    do {
      Space();
      if (at_ >= text_.size() || text_[at_] != '"') {
        return std::nullopt;
      }
      std::optional<std::string> key = String();
      if (!key || !Take(':')) {
        return std::nullopt;
      }
      std::optional<Json> value = Value();
      if (!value) {
        return std::nullopt;
      }
      v.keys.push_back(std::move(*key));
      v.items.push_back(std::move(*value));
    } while (Take(','));
    return Take('}') ? std::optional<Json>(std::move(v)) : std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const Json& Json::operator[](std::string_view key) const {
  static const Json kNone;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k] == key) {
      return items[k];
    }
  }
  return kNone;
}

std::optional<Json> ParseJson(std::string_view text) {
  return Parser(text).Document();
}

// Decided exactly (a library strtod may round on the x87 unit in a 32-bit
// Windows process).
double ReadDouble(const std::string& number) {
  return ReferenceDecimal(number);
}

std::optional<double> AmountValue(const Json& amount) {
  const Json& value = amount["value"];
  if (value.kind == Json::kNumber) {
    return ReadDouble(value.text);
  }
  if (value.kind == Json::kString) {
    if (value.text == "Infinity") {
      return std::numeric_limits<double>::infinity();
    }
    if (value.text == "-Infinity") {
      return -std::numeric_limits<double>::infinity();
    }
    if (value.text == "NaN") {
      return std::numeric_limits<double>::quiet_NaN();
    }
  }
  return std::nullopt;
}

}  // namespace tovel::test
