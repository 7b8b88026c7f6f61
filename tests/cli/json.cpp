#include "json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/oracles/nearest_double.h"

namespace tovel::test {
namespace {

// Builds a Json from nlohmann-json's events (its parser decides what is
// valid JSON). Numbers keep their text as written, which a test reads with
// correct rounding: the library hands over a floating number's own text,
// and writes an integer's value back exactly; a negative integer zero can
// only have been written "-0", as the library reports a non-negative
// integer as unsigned.
class Builder {
 public:
  using json = nlohmann::json;

  bool null() { return Add(Json{}); }
  bool boolean(bool value) { return Add(Of(value ? Json::kTrue : Json::kFalse)); }
  bool number_integer(json::number_integer_t value) {
    return Number(value == 0 ? "-0" : std::to_string(value));
  }
  bool number_unsigned(json::number_unsigned_t value) { return Number(std::to_string(value)); }
  bool number_float(json::number_float_t, const std::string& text) { return Number(text); }
  bool string(std::string& value) {
    Json v = Of(Json::kString);
    v.text = value;
    return Add(std::move(v));
  }
  bool binary(json::binary_t&) { return false; }  // not in JSON text
  bool start_object(std::size_t) { return Open(Json::kObject); }
  bool key(std::string& name) {
    open_.back()->keys.push_back(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::kArray); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  Json& root() { return root_; }

 private:
  static Json Of(Json::Kind kind) {
    Json v;
    v.kind = kind;
    return v;
  }
  bool Number(std::string text) {
    Json v = Of(Json::kNumber);
    v.text = std::move(text);
    return Add(std::move(v));
  }
  // A value where it belongs: the document, or the innermost open array or
  // object. Only the innermost grows, so the pointers to the open ones stay
  // valid.
  Json* Place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    open_.back()->items.push_back(std::move(value));
    return &open_.back()->items.back();
  }
  bool Add(Json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json::Kind kind) {
    open_.push_back(Place(Of(kind)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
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
  Builder builder;
  if (!nlohmann::json::sax_parse(text, &builder)) {
    return std::nullopt;
  }
  return std::move(builder.root());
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
