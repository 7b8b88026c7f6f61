#include "cli/utf8.h"

#include <cstdint>

namespace tovel::cli {
namespace {

// The code point of the well-formed sequence at text[at, at + length).
char32_t Decode(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = byte(0) & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (byte(k) & 0x3F);
  }
  return c;
}

// East Asian wide and full-width characters, the ranges of Markus Kuhn's
// wcwidth (mk_wcwidth, from Unicode's EastAsianWidth W and F classes).
bool IsWide(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},    // Hangul Jamo initial consonants
      {0x2329, 0x232A},    // angle brackets
      {0x2E80, 0x303E},    // CJK radicals ... CJK symbols and punctuation
      {0x3040, 0xA4CF},    // kana ... Yi (U+303F, a half-width space, excepted above)
      {0xAC00, 0xD7A3},    // Hangul syllables
      {0xF900, 0xFAFF},    // CJK compatibility ideographs
      {0xFE10, 0xFE19},    // vertical forms
      {0xFE30, 0xFE6F},    // CJK compatibility forms, small form variants
      {0xFF00, 0xFF60},    // full-width forms
      {0xFFE0, 0xFFE6},    // full-width signs
      {0x20000, 0x2FFFD},  // supplementary ideographic plane
      {0x30000, 0x3FFFD},  // tertiary ideographic plane
  };
  for (const Range& r : kWide) {
    if (c >= r.first && c <= r.last) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC0 && lead < 0xE0) {
    return 2;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  return 0;  // a continuation byte or worse
}

bool IsUtf8Sequence(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 0 || at + length > text.size()) {
    return false;
  }
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) {
      return false;
    }
  }
  const unsigned char lead = byte(0);
  const unsigned char second = length > 1 ? byte(1) : 0;
  switch (length) {
    case 2:
      return lead >= 0xC2;
    case 3:  // no overlong forms, no surrogates
      return !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0);
    case 4:  // no overlong forms, nothing above U+10FFFF
      return lead <= 0xF4 && !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
    default:
      return true;
  }
}

std::size_t CompleteUtf8Length(const char* data, std::size_t size) {
  // The last lead byte within the three bytes at the end, if any.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char c = static_cast<unsigned char>(data[size - back]);
    if ((c & 0xC0) == 0x80) {
      continue;  // a continuation byte
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    if (!IsUtf8Sequence(utf8, i, n)) {
      ++width;
      ++i;
      continue;
    }
    width += n >= 3 && IsWide(Decode(utf8, i, n)) ? std::size_t{2} : std::size_t{1};
    i += n;
  }
  return width;
}

}  // namespace tovel::cli
