// JSON text for the page's module and the tools that describe the
// calculator to the browser tests: string literals from UTF-8 text.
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

}  // namespace tovel::web
