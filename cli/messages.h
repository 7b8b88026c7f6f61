// Every text of tovel-calc that is not a number, in English and Japanese.
// Amounts are never localised: they are always the calculator's texts.
#pragma once

#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/platform.h"
#include "cli/schedule.h"

namespace tovel::cli {

std::string HelpText(Language language);
std::string VersionText();

// The lines for a refused command line: "tovel-calc: ..." and a hint to --help.
std::string UsageErrorText(Language language, const UsageError& error);

// A schedule that cannot be made for valid arguments: the exact schedule
// when the instalment is not finite (its text given), or a yen-floor problem.
std::string NotFiniteText(Language language, std::string_view installment_text);
std::string YenFloorProblemText(Language language, YenFloorProblem problem);

// Output that could not be written, with the system's reason.
std::string WriteErrorText(Language language, std::string_view reason);

// Column headings of the schedule table, and the label of its totals row.
struct TableHeadings {
  std::string_view number;
  std::string_view installment;
  std::string_view interest;
  std::string_view principal;
  std::string_view balance;
  std::string_view totals;
};
const TableHeadings& Headings(Language language);

// Columns a text takes on a terminal: two for East Asian wide characters.
std::size_t DisplayWidth(std::string_view utf8);

// The user's text, quoted for a message: control bytes and bytes that are
// not UTF-8 as \xNN, long texts cut (with "...").
std::string Quoted(std::string_view text);

}  // namespace tovel::cli
