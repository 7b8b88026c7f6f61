// tovel-calc's JSON read back: whether it is valid JSON (RFC 8259, as
// nlohmann-json's strict parser reads it), its members in the order
// written, and every number's text as written, so that a test can read it
// as the exact double.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovel::test {

struct Json {
  enum Kind { kNull, kTrue, kFalse, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  std::string text;               // a string's value, or a number exactly as written
  std::vector<Json> items;        // an array's values, or an object's
  std::vector<std::string> keys;  // an object's keys, one for each item

  // The member of an object with that key; a null value when there is none.
  const Json& operator[](std::string_view key) const;
};

// The one value that the whole text holds (white space around it allowed);
// nothing when the text is not valid JSON.
std::optional<Json> ParseJson(std::string_view text);

// An amount written by tovel-calc, {"text": ..., "value": ...}: the value as
// a double (a number read with correct rounding, or one of the strings
// "Infinity", "-Infinity", "NaN"); nothing when it is neither.
std::optional<double> AmountValue(const Json& amount);

// Correctly rounded decimal to double conversion of a complete number text.
double ReadDouble(const std::string& number);

}  // namespace tovel::test
