// The UTF-8 helpers: the terminal width of the texts the table measures,
// against the East Asian Width property of Unicode's EastAsianWidth.txt
// (W and F count two columns, N, Na, H and A one), and which byte
// sequences are well formed (RFC 3629).
#include "cli/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tovel::cli {
namespace {

// The UTF-8 of one code point, written out by hand from RFC 3629's table.
std::string Encode(char32_t c) {
  std::string s;
  const auto add = [&](uint32_t byte) { s += static_cast<char>(byte); };
  if (c < 0x80) {
    add(c);
  } else if (c < 0x800) {
    add(0xC0 | (c >> 6));
    add(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    add(0xE0 | (c >> 12));
    add(0x80 | ((c >> 6) & 0x3F));
    add(0x80 | (c & 0x3F));
  } else {
    add(0xF0 | (c >> 18));
    add(0x80 | ((c >> 12) & 0x3F));
    add(0x80 | ((c >> 6) & 0x3F));
    add(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(Utf8Test, DisplayWidthFollowsEastAsianWidth) {
  struct Row {
    char32_t c;
    std::size_t width;
    const char* what;  // its East Asian Width class
  };
  const Row rows[] = {
      {U'A', 1, "Na"},
      {0x00E9, 1, "A: e acute"},
      {0x0800, 1, "N: Samaritan, the first three-byte character"},
      {0x10FF, 1, "N: the last before Hangul Jamo"},
      {0x1100, 2, "W: Hangul Jamo initial, the first wide"},
      {0x115F, 2, "W"},
      {0x2329, 2, "W: left-pointing angle bracket"},
      {0x3000, 2, "F: ideographic space"},
      {0x3001, 2, "W: ideographic comma"},
      {0x303F, 1, "N: ideographic half fill space"},
      {0x3042, 2, "W: hiragana a"},
      {0x56DE, 2, "W: 回"},
      {0xAC00, 2, "W: Hangul syllable"},
      {0xD7A4, 1, "N: after the Hangul syllables"},
      {0xFF11, 2, "F: full-width digit one"},
      {0xFF61, 1, "H: half-width ideographic full stop"},
      {0xFFE0, 2, "F: full-width cent sign"},
      {0x20000, 2, "W: CJK extension B"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(DisplayWidth(Encode(row.c)), row.width);
  }
  // The table's own headings, and bytes that are no character.
  EXPECT_EQ(DisplayWidth("繰上返済"), 8u);
  EXPECT_EQ(DisplayWidth("No."), 3u);
  EXPECT_EQ(DisplayWidth("\xE5\x9B"), 2u);  // a cut character: two stray bytes
  EXPECT_EQ(DisplayWidth("\xC0\xAF"), 2u);  // an overlong "/"
  EXPECT_EQ(DisplayWidth("a\xFF"
                         "b"),
            3u);
}

TEST(Utf8Test, WellFormedSequences) {
  struct Row {
    const char* bytes;
    bool well_formed;
  };
  const Row rows[] = {
      {"\xC2\x80", true},           // U+0080
      {"\xDF\xBF", true},           // U+07FF
      {"\xE0\xA0\x80", true},       // U+0800
      {"\xED\x9F\xBF", true},       // U+D7FF
      {"\xEE\x80\x80", true},       // U+E000
      {"\xF0\x90\x80\x80", true},   // U+10000
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC1\xBF", false},          // overlong U+007F
      {"\xE0\x9F\xBF", false},      // overlong U+07FF
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xE5\x9B", false},          // cut short
      {"\xE5\x41\x9E", false},      // not a continuation
  };
  for (const Row& row : rows) {
    const std::string bytes = row.bytes;
    SCOPED_TRACE(bytes);
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(bytes[0]));
    EXPECT_EQ(IsUtf8Sequence(bytes, 0, length) && length == bytes.size(), row.well_formed);
  }
  EXPECT_EQ(Utf8SequenceLength(0x80), 0u);  // a continuation byte starts nothing
  EXPECT_EQ(Utf8SequenceLength(0xF8), 0u);
}

}  // namespace
}  // namespace tovel::cli
