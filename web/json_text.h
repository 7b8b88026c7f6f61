// JSON text for the page's module, the build's description of the form and
// the tools that describe the calculator to the browser tests: string
// literals from UTF-8 text, and a writer of nested objects and arrays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovel::web {

// value as `digits` lowercase hexadecimal digits, most significant first.
inline void AppendHex(std::string& out, uint32_t value, int digits) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

// text as a JSON string literal: UTF-8 passes through; quotes, backslashes
// and control characters are escaped.
inline void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u";
      AppendHex(out, byte, 4);
    } else {
      out += c;
    }
  }
  out += '"';
}

// Writes one JSON value into a string, members and elements in the order
// they are given. The caller pairs every Begin with its End and gives each
// member of an object its Key first; commas are the writer's.
class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }

  JsonWriter& Key(std::string_view name) {
    Separate();
    AppendJsonString(out_, name);
    out_ += ':';
    return *this;
  }
  JsonWriter& String(std::string_view text) {
    Separate();
    AppendJsonString(out_, text);
    return *this;
  }
  JsonWriter& Number(int64_t value) {
    Separate();
    out_ += std::to_string(value);
    return *this;
  }
  JsonWriter& Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
    return *this;
  }
  // Text that is already JSON (one value), as it is.
  JsonWriter& Raw(std::string_view json) {
    Separate();
    out_ += json;
    return *this;
  }

  // A member in one call.
  JsonWriter& Member(std::string_view name, std::string_view text) {
    return Key(name).String(text);
  }
  JsonWriter& Member(std::string_view name, int64_t value) { return Key(name).Number(value); }

  const std::string& text() const { return out_; }
  std::string& text() { return out_; }

 private:
  // A value or a key follows another one of its container: a comma first.
  void Separate() {
    if (!out_.empty() && out_.back() != '{' && out_.back() != '[' && out_.back() != ':') {
      out_ += ',';
    }
  }
  JsonWriter& Open(char bracket) {
    Separate();
    out_ += bracket;
    return *this;
  }
  JsonWriter& Close(char bracket) {
    out_ += bracket;
    return *this;
  }

  std::string out_;
};

}  // namespace tovel::web
