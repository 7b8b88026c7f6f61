// The UTF-8 the program handles: its own texts, and the user's arguments,
// which may be any bytes. Nothing here depends on a locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovel::cli {

// The length of the sequence a lead byte starts: 1 to 4, or 0 for a
// continuation byte or a byte that starts no sequence (0xF8 and above).
std::size_t Utf8SequenceLength(unsigned char lead);

// Whether text[at, at + length) is one well-formed UTF-8 sequence: no
// overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8Sequence(std::string_view text, std::size_t at, std::size_t length);

// The length of the longest prefix of data[0, size) that does not end inside
// a UTF-8 sequence: size, less the bytes of an incomplete sequence at its end.
std::size_t CompleteUtf8Length(const char* data, std::size_t size);

// The columns a text takes on a terminal: two for the East Asian wide and
// full-width characters, from U+1100 on, of Markus Kuhn's wcwidth (Hangul
// Jamo initials, CJK, kana, Hangul syllables, full-width forms, the
// supplementary ideographic planes), one for every other character. Unlike
// wcwidth nothing counts zero (this measures headings and amounts, which
// hold no combining marks). A byte that starts no well-formed sequence
// counts as one column.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace tovel::cli
