// The table of expected results that every build compares its own against
// (golden_test), made by golden_gen on the build machine (x86-64), where each
// expected result is first checked against an independent reference.
//
// One case a line, fields separated by single blanks: a kind letter, the
// inputs, then the expected outputs. Numbers are written as the hexadecimal
// bits of their doubles or in decimal; texts (which may hold any byte but the
// zero byte) as ' followed by the text with %XX for every byte outside
// 0x21-0x7E and for % itself. Kinds:
//   L b count -> S.m S.e B.m B.e          the discount loop
//   P text -> bits                        ParseDecimalField
//   F bits -> text                        FormatAmount
//   C I|P amount rate per_year count -> amount_text total_text
//                                         a whole command over field texts:
//                                         I computes the instalment from the
//                                         principal, P the principal from the
//                                         instalment
// The first line is "tovel-golden 1 <number of cases>", the last "end".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovel::golden {

inline constexpr std::string_view kMagic = "tovel-golden 1";

std::string EncodeText(std::string_view text);
// Returns false for a token that is not an encoded text.
bool DecodeText(std::string_view token, std::string& text);

std::string Hex(uint64_t bits);

// The number of input fields (kind letter included) of a line of each kind,
// or 0 for an unknown kind.
std::size_t InputCount(std::string_view kind);

// This build's outputs for the inputs of one line (kind letter first), as the
// table writes them. Returns false, with a reason in *error, for malformed
// inputs.
bool Compute(const std::vector<std::string>& inputs, std::vector<std::string>& outputs,
             std::string* error);

std::vector<std::string> SplitFields(std::string_view line);

}  // namespace tovel::golden
