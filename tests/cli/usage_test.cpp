// The command line around the answers: refused arguments (message, exit
// status 2, nothing on stdout), --help and --version, the language of the
// messages, and what happens when the output cannot be written or its
// reader goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_program.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace tovel::test {
namespace {

// Runs the calculator as a separate process and judges it by its exit status, stdout and stderr,
// which come back in a RunResult. Refusals are rows of BadInput tables; ExpectRefused runs a whole
// table as one batch and compares stderr to the last byte. The other tests start the program run
// by run and vary its surroundings: locale variables, console, closed pipe or full device. Message
// parts used by several rows are shared constants such as kNumber, so rewording one in the program
// means one edit here, while text spelled out in a row has to be changed there.
const std::string kNumber =
    "expected a number such as 30000000, 1.5 or 3e8 (digits with at most one decimal point, an "
    "optional sign and exponent; no grouping commas, spaces or units)";
// Follows a reason such as "is negative: " or "is too large: ". The upper limit is 2^31 - 1, so
// the row with 2147483648 is refused for being one too many. Schedule and borrow rows that refuse
// a 0 spell out their own text, because their range starts at 1.
const std::string kCount = "expected a whole number from 0 to 2147483647";
// Carries its own line end, since stderr is compared whole. The tests build their tables in their
// bodies, after these namespace constants have been initialised.
const std::string kHint = "Try 'tovel-calc --help' for more information.\n";

// An aggregate filled by position, so changing the order of the fields changes the meaning of
// every table row. In a row that starts {{}, ...}, the inner braces are an empty argument list,
// not an empty row.
struct BadInput {
  // The arguments after the program's name, passed as separate strings: " 1" and "" reach the
  // program as they stand, with no shell to split or drop them.
  std::vector<std::string> args;
  std::string message;  // the first line on stderr, without "tovel-calc: "
  // False is checked as strictly as true, because the message line must then be all of stderr.
  // Compare --prepay 0:100, refused on its own text with the hint, and --prepay 421:1000000,
  // refused against a schedule of 420 rows without it.
  bool hint;            // followed by the line that points to --help
};

// Each refused: status 2, nothing on stdout, the message and the hint.
// The cases run together (RunCalcMany).
template <std::size_t N>
void ExpectRefused(const BadInput (&cases)[N], Lang lang, const std::string& hint) {
  // Entry k holds the arguments of cases[k]; the loop below pairs results with cases by this index
  // alone.
  std::vector<std::vector<std::string>> runs;
  for (const BadInput& c : cases) {
    runs.push_back(c.args);
  }
  // The checks need one result for each entry of runs, in the same order, whatever order the
  // processes finish in.
  const std::vector<RunResult> results = RunCalcMany(runs, lang);
  // N is deduced from the array type, so a row added to a table is run and checked without a count
  // to update.
  for (std::size_t k = 0; k < N; ++k) {
    const BadInput& c = cases[k];
    const RunResult& r = results[k];
    // Attaches the arguments and the result to every failure in this round. The checks are EXPECT,
    // not ASSERT, so one wrong case does not hide those after it.
    SCOPED_TRACE(Describe(c.args, r));
    // An exit status means something only if the process ended by itself; one ended by a signal
    // must not pass as a refusal.
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // A whole comparison, so a second diagnostic, a missing line end or an unexpected hint fails
    // too. For {"payment", "1", "1", "12"} the text is "tovel-calc: missing COUNT: expected a
    // whole number from 0 to 2147483647", a line end, then the hint.
    EXPECT_EQ(r.err, "tovel-calc: " + c.message + "\n" + (c.hint ? hint : ""));
  }
}

// Has no leading "expected", because one message puts the list straight after "needs a value: "
// and others write "expected " before it. The order of the modes is part of the compared text.
const std::string kRoundings =
    "exact, yen-floor, yen-floor-level, yen-ceiling, yen-nearest, cent or "
    "instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]";

// Each row expects a single message, so a new row should have one thing wrong with it unless it
// tests which problem is named first. The --first-month rows do that: alone, the option asks for
// --bonus-share or --bonus-instalment; once --bonus-share is given, it asks for --bonus-months.
TEST(UsageTest, RefusedArgumentsNameTheArgumentAndWhatWasExpected) {
  // One byte over the limit of 1023 that the message names. The text is digits only, so its length
  // is the only ground for refusing it.
  const std::string too_long(1024, '1');
  // Some rows sit close to a limit. An instalment of 49 is below 100 / 2 = 50.00. An income of 5e6
  // at 35 % allows 1750000 a year; less 1749990.5 that leaves 9.50, about 0.79 yen for each of 12
  // repayments. Row 1 in 2025-01 puts 2060-01, 420 months later, on row 421. At 5.375 % a month's
  // interest on 10000000 is about 44792, above the fixed instalment of 38865, while at 2.375 % it
  // was about 19792.
  const BadInput cases[] = {
      // The command.
      {{}, "missing command: expected payment, principal, schedule, count, rate or borrow", true},
      {{"pay"},
       "unknown command \"pay\": expected payment, principal, schedule, count, rate or borrow",
       true},
      {{"--frobnicate"}, "unknown option \"--frobnicate\"", true},
      // Decimal arguments: the whole text must be a number.
      {{"payment", "30,000,000", "1", "12", "180"},
       "PRINCIPAL: \"30,000,000\" is not a number: " + kNumber,
       true},
      {{"principal", "abc", "1", "12", "180"},
       "INSTALMENT: \"abc\" is not a number: " + kNumber,
       true},
      {{"payment", "", "1", "12", "1"}, "PRINCIPAL: \"\" is not a number: " + kNumber, true},
      {{"payment", "1", "1e", "12", "1"}, "RATE: \"1e\" is not a number: " + kNumber, true},
      {{"payment", "1", "12.5%", "12", "1"}, "RATE: \"12.5%\" is not a number: " + kNumber, true},
      {{"payment", " 1", "1", "12", "1"}, "PRINCIPAL: \" 1\" is not a number: " + kNumber, true},
      {{"payment", "inf", "1", "12", "1"}, "PRINCIPAL: \"inf\" is not a number: " + kNumber, true},
      {{"payment", "0x1A", "1", "12", "1"},
       "PRINCIPAL: \"0x1A\" is not a number: " + kNumber,
       true},
      {{"payment", "1.2.3", "1", "12", "1"},
       "PRINCIPAL: \"1.2.3\" is not a number: " + kNumber,
       true},
      // Full-width digits are shown as typed; a control byte is escaped.
      {{"payment", "\xEF\xBC\x91\xEF\xBC\x92", "1", "12", "1"},
       "PRINCIPAL: \"\xEF\xBC\x91\xEF\xBC\x92\" is not a number: " + kNumber,
       true},
      {{"payment", "1\x01", "1", "12", "1"},
       "PRINCIPAL: \"1\\x01\" is not a number: " + kNumber,
       true},
      {{"payment", too_long, "1", "12", "1"},
       "PRINCIPAL: the argument is longer than 1023 bytes, more than the calculator's field "
       "holds",
       true},
      // Counts: whole, not negative, within 32 bits; a schedule needs one.
      {{"payment", "1", "1", "12.0", "1"},
       "PER-YEAR: \"12.0\" is not a whole number: " + kCount,
       true},
      {{"payment", "1", "1", "12", "1e3"}, "COUNT: \"1e3\" is not a whole number: " + kCount, true},
      {{"payment", "1", "1", "12", "-3"}, "COUNT: \"-3\" is negative: " + kCount, true},
      {{"payment", "1", "1", "-12", "3"}, "PER-YEAR: \"-12\" is negative: " + kCount, true},
      {{"payment", "1", "1", "12", "2147483648"},
       "COUNT: \"2147483648\" is too large: " + kCount,
       true},
      {{"schedule", "1", "1", "12", "0"},
       "COUNT: \"0\" is too small for a schedule: expected a whole number from 1 to 2147483647",
       true},
      {{"schedule", "1", "1", "0", "12"},
       "PER-YEAR: \"0\" is too small for a schedule: expected a whole number from 1 to "
       "2147483647",
       true},
      // How many arguments.
      {{"payment", "1", "1", "12"}, "missing COUNT: " + kCount, true},
      {{"principal", "1"}, "missing RATE: " + kNumber, true},
      {{"payment", "1", "1", "12", "1", "5"},
       "unexpected argument \"5\": payment takes four arguments",
       true},
      // "--" ends the options, so what follows is an argument.
      {{"payment", "1", "1", "12", "--", "--json"},
       "COUNT: \"--json\" is not a whole number: " + kCount,
       true},
      // Options.
      {{"payment", "1", "1", "12", "1", "--rounding", "exact"},
       "option --rounding does not apply to the payment command",
       true},
      {{"schedule", "1", "1", "12", "1", "--rounding"},
       "option --rounding needs a value: " + kRoundings,
       true},
      {{"schedule", "1", "1", "12", "1", "--rounding", "up"},
       "option --rounding: \"up\" is not allowed: expected " + kRoundings,
       true},
      {{"schedule", "1", "1", "12", "1", "--format=xml"},
       "option --format: \"xml\" is not allowed: expected table, csv or json",
       true},
      {{"payment", "1", "1", "12", "1", "--json=yes"}, "option --json takes no value", true},
      // Valid arguments without a schedule.
      {{"schedule", "100", "12", "12", "100000"},
       "no schedule: the instalment for these arguments is 1.#J, not a finite amount",
       false},
      {{"schedule", "100.5", "1", "12", "12", "--rounding", "yen-floor"},
       "PRINCIPAL: --rounding yen-floor needs a whole number of yen from 0 to 9007199254740992 "
       "(2^53)",
       false},
      {{"schedule", "100", "-1", "12", "12", "--rounding=yen-floor"},
       "RATE: --rounding yen-floor needs a rate of 0 or more",
       false},
      {{"schedule", "100", "1.00000000000000000001", "12", "12", "--rounding", "yen-floor"},
       "RATE: too large or too many digits to compute --rounding yen-floor interest exactly in "
       "yen",
       false},
      // The instalment, 249,999.99999997 yen, truncates below 250,000 yen of interest.
      {{"schedule", "300000000", "1.0", "12", "50000", "--rounding", "yen-floor"},
       "no yen-floor schedule: the instalment truncated to the yen does not cover the first "
       "period's interest, so the balance would grow",
       false},
      {{"schedule", "1", "1", "12", "1", "--method", "equal-principal", "--instalment", "1"},
       "options --method and --instalment cannot be used together",
       true},
      {{"schedule", "1", "1", "12", "1", "--first-month", "4"},
       "option --first-month needs --bonus-share or --bonus-instalment as well",
       true},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--first-month", "4"},
       "option --first-month needs --bonus-months as well",
       true},
      // Each option once; a second value is named with the first.
      {{"schedule", "1", "1", "12", "1", "--rounding", "exact", "--rounding", "cent"},
       "option --rounding is given twice, as \"exact\" and as \"cent\": give it once",
       true},
      {{"schedule", "1", "1", "12", "1", "--format", "csv", "--json"},
       "options --json and --format \"csv\" contradict each other: --json is --format json",
       true},
      {{"--version=1"}, "option --version takes no value", true},
      {{"payment", "schedule", "30000000", "1.8", "12", "420"},
       "a second command \"schedule\": the command is payment, which takes four arguments",
       true},
      // A refused value says what is wrong with it.
      {{"schedule", "1", "1", "12", "1", "--prepay", "0:100"},
       "option --prepay: \"0:100\" is not allowed: the row is 0, and rows start at 1; expected "
       "ROW:AMOUNT[:shorten|:reduce], such as 120:1000000",
       true},
      {{"schedule", "1", "1", "12", "1", "--prepay", "60:1e400"},
       "option --prepay: \"60:1e400\" is not allowed: the amount 1e400 is out of range (too large "
       "to compute with); expected ROW:AMOUNT[:shorten|:reduce], such as 120:1000000",
       true},
      {{"schedule", "1", "1", "12", "1", "--bonus-months", "13,1"},
       "option --bonus-months: \"13,1\" is not allowed: 13 is not a month from 1 to 12; expected "
       "two different months, such as 6,12",
       true},
      {{"schedule", "1", "1", "12", "1", "--rounding", "instalment=floor:2,interest=floor"},
       "option --rounding: \"instalment=floor:2,interest=floor\" is not allowed: \"2\" is not a "
       "unit: 0.01, 1 or 100; expected " +
           kRoundings,
       true},
      {{"schedule", "100.005", "1", "12", "12", "--rounding", "cent"},
       "PRINCIPAL: --rounding cent needs a whole number of hundredths from 0 to 90071992547409.92",
       false},
      {{"schedule", "100", "1", "4", "12", "--bonus-share", "20", "--rounding", "yen-floor"},
       "bonus repayments need monthly repayments (PER-YEAR 12)",
       false},
      {{"rate", "100", "49", "12", "2"},
       "no rate: the instalment is below 50.00, the instalment at rate 0 (PRINCIPAL / COUNT), so "
       "no rate of 0 or more gives it",
       false},
      {{"schedule", "9000000000000000", "1", "12", "12", "--rounding", "yen-floor"},
       "no yen-floor schedule: its amounts would exceed 9007199254740992 yen (2^53), the most "
       "that is kept exactly",
       false},
      // No rate, each for its own reason: 1e20 / 360 is above the
      // instalment though beyond 1e15; rates near 11.627 % step from
      // 999999999999997.25 to past 1e15.
      {{"rate", "1e20", "100000", "12", "360"},
       "no rate: the instalment is below 277777777777777790.00, the instalment at rate 0 "
       "(PRINCIPAL / COUNT), so no rate of 0 or more gives it",
       false},
      {{"rate", "-5", "100", "12", "12"},
       "no rate: the principal and the instalment must be 0 or more",
       false},
      {{"rate", "1e17", "999999999999999", "12", "360"},
       "no rate: no rate gives exactly 999999999999999.00, and the nearest instalment above it is "
       "above 1e15, where rates are not answered",
       false},
      // The plan's own refusals of values the command line lets through:
      // a prepayment on or after the last row, or below the yen; a bonus
      // with no bonus row among five, or one that rounds to nothing; an
      // interest rounded to the yen under an unrounded instalment.
      {{"schedule", "1000000", "3", "12", "420", "--rounding", "yen-floor", "--prepay",
        "421:1000000"},
       "option --prepay 421:1000000: row 421 is not before the last repayment, row 420, which "
       "repays the whole balance itself",
       false},
      {{"schedule", "1000000", "3", "12", "420", "--rounding", "yen-floor", "--prepay", "12:0.5"},
       "option --prepay 12:0.5: the amount is below 1, the schedule's smallest amount, so nothing "
       "would be paid",
       false},
      {{"schedule", "1000000", "3", "12", "5", "--rounding", "yen-floor", "--bonus-share", "10"},
       "no bonus repayments: none of the 5 repayments falls in a bonus month",
       false},
      // Rate changes: each refusal names the change as given; a year-month
      // after the last row is a row after it.
      {{"schedule", "1000000", "3", "12", "420", "--rate-from", "2060-01:2", "--start", "2025-01"},
       "option --rate-from 2060-01:2: row 421 is after the last repayment, row 420",
       false},
      {{"schedule", "1000000", "3", "12", "420", "--rate-from", "13:2", "--rate-from", "13:3"},
       "option --rate-from 13:3: the rate already changes on row 13; give one rate for each row",
       false},
      {{"schedule", "1000000", "3", "12", "420", "--rounding", "yen-floor", "--rate-from", "13:-1"},
       "option --rate-from 13:-1: --rounding yen-floor needs a rate of 0 or more",
       false},
      {{"schedule", "10000000", "2.375", "12", "360", "--rounding", "yen-floor", "--instalment",
        "38865", "--rate-from", "13:5.375"},
       "option --rate-from 13:5.375: option --instalment stays through rate changes, and at this "
       "rate it does not cover the interest on the principal",
       false},
      {{"count", "1000000", "3", "12", "5000", "--rate-from", "2:1"},
       "option --rate-from does not apply to the count command",
       true},
      {{"schedule", "1000000", "3", "12", "420", "--rate-from", "13:"},
       "option --rate-from: \"13:\" is not allowed: RATE is missing; expected ROW:RATE, such as "
       "13:3.375",
       true},
      {{"schedule", "1000000", "3", "12", "420", "--rounding", "yen-floor", "--bonus-share",
        "1e-300"},
       "no bonus repayments: the bonus part of the principal rounds down to nothing",
       false},
      {{"schedule", "100", "3", "12", "12", "--rounding", "instalment=none,interest=nearest:1"},
       "no instalment=none,interest=nearest:1 schedule: an interest rounded to a unit needs the "
       "instalment rounded too (--rounding instalment=none would leave fractions of that unit in "
       "every balance)",
       false},
      // borrow: its arguments and options as the others', then what the
      // ratio, the income and the other loans leave.
      {{"borrow", "5,000,000", "3", "12", "420"},
       "INCOME: \"5,000,000\" is not a number: " + kNumber,
       true},
      {{"borrow", "5e6", "3", "12", "0"},
       "COUNT: \"0\" is too small for a borrowable amount: expected a whole number from 1 to "
       "2147483647",
       true},
      {{"borrow", "5e6", "3", "12", "420", "--ratio", "35%"},
       "option --ratio: \"35%\" is not allowed: it is neither a number nor a rule's name; "
       "expected a percentage above 0, at most 100, or flat35",
       true},
      {{"borrow", "5e6", "3", "12", "420", "--unit", "1000"},
       "option --unit: \"1000\" is not allowed: expected 1, 10000 or 100000",
       true},
      {{"borrow", "5e6", "3", "12", "420", "--other-repayments", "-1"},
       "option --other-repayments: \"-1\" is not allowed: the amount -1 is negative; expected an "
       "amount of 0 or more",
       true},
      {{"borrow", "5e6", "3", "12", "420", "--rounding", "yen-floor"},
       "option --rounding does not apply to the borrow command",
       true},
      {{"schedule", "1", "1", "12", "1", "--ratio", "35"},
       "option --ratio does not apply to the schedule command",
       true},
      {{"borrow", "0", "3", "12", "420"}, "INCOME: needs an income above 0", false},
      {{"borrow", "1e400", "3", "12", "420"},
       "INCOME: needs an income of at most 9007199254740992 yen (2^53), the most that is kept "
       "exactly",
       false},
      {{"borrow", "5e6", "3", "12", "420", "--ratio", "120"},
       "option --ratio: needs a repayment-to-income ratio of at most 100 %",
       false},
      {{"borrow", "5e6", "3", "12", "420", "--ratio=-0"},
       "option --ratio: needs a repayment-to-income ratio above 0 %",
       false},
      {{"borrow", "5e6", "-1", "12", "420"}, "RATE: needs a screening rate of 0 or more", false},
      {{"borrow", "5e6", "3", "12", "420", "--other-repayments", "1750000"},
       "nothing to borrow: the other loans' repayments take all of the 1750000.00 a year that a "
       "ratio of 35 % allows",
       false},
      {{"borrow", "5e6", "3", "12", "420", "--other-repayments", "1749990.5"},
       "nothing to borrow: the 9.50 a year left for this loan is less than 1 yen a repayment",
       false},
      {{"borrow", "5e6", "1", "12", "2147483647"},
       "no borrowable amount: the principal for these arguments is -1.#J, not a finite amount",
       false},
      {{"borrow", "9007199254740992", "0", "1", "3", "--ratio", "100"},
       "no borrowable amount: the principal 27021597764222976.00 is above 9007199254740992 yen "
       "(2^53), the most that is kept exactly",
       false},
  };
  // The hint is a parameter because it is translated as well: the language and the hint passed
  // here have to match.
  ExpectRefused(cases, Lang::kEnglish, kHint);
}

// The term in years and the dated rows: each refusal names the option and
// what it needs.
TEST(UsageTest, DatesAndYearsRefusedWithTheirOption) {
  // Begins with "; " so that it joins directly onto the reason, as in "the row -5 is negative;
  // expected ROW:AMOUNT...". The --prepay rows of this table all end with it.
  const std::string prepay = "; expected ROW:AMOUNT[:shorten|:reduce], such as 120:1000000";
  // Also begins with "; ", to follow a reason. The "25-04" row has no reason before it, so it
  // takes substr(1), which drops the semicolon and keeps the space: "is not allowed: expected a
  // year-month...".
  const std::string year_month =
      "; expected a year-month YYYY-MM from 0001-01 to 9999-12, such as 2025-04";
  const std::vector<std::string> floor = {"--rounding", "yen-floor"};
  // Takes args by value and extends that copy, so a row can pass a braced list and get back the
  // full argument vector. The range inserted must come from another vector, as insert does not
  // accept iterators into the vector it changes.
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // The dates are counted in months from --start. From 0001-01, row 2147483647 is 2147483646
  // months later, which is 178956970 years and 6 months, hence 178956971-07. With PER-YEAR 4 from
  // 2025-01 the rows fall in January, April, July and October, so 2025-02 lies between two.
  // PER-YEAR 5 would need steps of 2.4 months. 2147484 years of 1000 repayments make 2147484000,
  // over the limit of 2147483647, where 2147483 years would still fit.
  const BadInput cases[] = {
      // Rows a calendar cannot date.
      {{"schedule", "1", "0", "5", "10", "--start", "2025-01"},
       "option --start needs PER-YEAR 1, 2, 3, 4, 6 or 12, a whole number of months between "
       "repayments, not 5",
       true},
      {{"schedule", "1", "0", "12", "2", "--start", "9999-12"},
       "option --start: the last repayment would fall after 9999-12 (in 10000-01)",
       true},
      {{"schedule", "1", "0", "12", "2147483647", "--start", "0001-01"},
       "option --start: the last repayment would fall after 9999-12 (in 178956971-07)",
       true},
      {{"schedule", "1", "0", "12", "1", "--start", "2025-00"},
       "option --start: \"2025-00\" is not allowed: 00 is not a month from 1 to 12" + year_month,
       true},
      {{"schedule", "1", "0", "12", "1", "--start", "25-04"},
       "option --start: \"25-04\" is not allowed:" + year_month.substr(1),
       true},
      {{"rate", "1000", "100", "12", "12", "--start", "2025-04"},
       "option --start does not apply to the rate command",
       true},
      {{"schedule", "1", "0", "12", "12", "--bonus-share", "10", "--bonus-months", "6,12",
        "--first-month", "4", "--start", "2025-04", "--rounding", "yen-floor"},
       "options --start and --first-month cannot be used together",
       true},
      // A prepayment by its year-month: with --start, on a row's month.
      {with({"schedule", "1", "0", "12", "10", "--prepay", "2025-03:1"}, floor),
       "option --prepay: \"2025-03:1\" is not allowed: the year-month 2025-03 needs --start, "
       "which dates the rows" +
           prepay,
       true},
      {with({"schedule", "1", "0", "12", "10", "--prepay", "2024-12:1", "--start", "2025-01"},
            floor),
       "option --prepay: \"2024-12:1\" is not allowed: no repayment falls in 2024-12 (before "
       "--start, or between two)" +
           prepay,
       true},
      {with({"schedule", "1", "0", "4", "10", "--prepay", "2025-02:1", "--start", "2025-01"},
            floor),
       "option --prepay: \"2025-02:1\" is not allowed: no repayment falls in 2025-02 (before "
       "--start, or between two)" +
           prepay,
       true},
      {with({"schedule", "1", "0", "12", "10", "--prepay", "2025-1:1", "--start", "2025-01"},
            floor),
       "option --prepay: \"2025-1:1\" is not allowed: \"2025-1\" is not a year-month YYYY-MM" +
           prepay,
       true},
      // A row is still a row: a negative one, or an exponent, is no year-month.
      {{"schedule", "1", "0", "12", "10", "--prepay", "-5:1"},
       "option --prepay: \"-5:1\" is not allowed: the row -5 is negative" + prepay,
       true},
      // --years stands in for COUNT.
      {{"schedule", "1", "0", "12", "420", "--years", "35"},
       "COUNT 420 and option --years both give the number of repayments: give one of them (with "
       "--years, schedule takes three arguments)",
       true},
      {{"schedule", "1", "0", "--years", "35"},
       "missing PER-YEAR: expected a whole number from 1 to 2147483647",
       true},
      {{"count", "1", "0", "12", "1", "--years", "3"},
       "option --years does not apply to the count command",
       true},
      {{"payment", "1", "0", "1000", "--years", "2147484"},
       "option --years: \"2147484\" is not allowed: 2147484 years of PER-YEAR repayments are "
       "more than 2147483647 repayments; expected a whole number of years from 1",
       true},
      {{"schedule", "1", "0", "12", "--years", "0"},
       "option --years: \"0\" is not allowed: expected a whole number of years from 1",
       true},
  };
  // Every row of this table expects the hint, even where the values can be read and only the
  // resulting last month is past 9999-12.
  ExpectRefused(cases, Lang::kEnglish, kHint);
}

// The literals are compared byte for byte, so Japanese brackets and punctuation count and the
// file's encoding must be kept. Argument names, option names and the "tovel-calc: " prefix stay in
// Latin letters, which lets ExpectRefused serve both languages.
TEST(UsageTest, JapaneseMessages) {
  // GTEST_SKIP returns from the test body, so it has to stand before the first run; otherwise a
  // session that cannot show Japanese would report failures instead of a skip.
  if (!CanRunIn(Lang::kJapanese)) {
    GTEST_SKIP() << "the session's display language is not Japanese";
  }
  // The counterpart of kHint, with its line end inside. ExpectRefused appends it after the
  // message's own line end.
  const std::string hint = "詳しくは 'tovel-calc --help' を参照してください。\n";
  // Several rows test the exact limit. Interest on 20000000 at 3 % is 50000.00 a month, so an
  // instalment of 50000 repays no principal: equal is not enough. A prepayment on row 420 of 420
  // is refused just as one after it would be. An amount of 0.004 is below the 0.01 that --rounding
  // cent can express. Yearly rows from 9999-01 put the second in 10000-01.
  const BadInput cases[] = {
      {{"payment", "30,000,000", "1", "12", "180"},
       "元金 (PRINCIPAL): 「30,000,000」は数値ではありません: 30000000、1.5、3e8 のような数値 "
       "(数字と小数点1つまで、符号と指数は任意。桁区切りのカンマ、空白、単位は使えません)を指定"
       "してください",
       true},
      {{"principal", "1", "1", "12"},
       "総返済回数 (COUNT) がありません: 0 から 2147483647 までの整数を指定してください",
       true},
      {{"payment", "1", "1", "-12", "1"},
       "年間返済回数 (PER-YEAR): 「-12」は負の数です: 0 から 2147483647 "
       "までの整数を指定してください",
       true},
      {{"schedule", "1", "1", "12", "1", "--format", "xml"},
       "オプション --format: 「xml」は使えません: table、csv、json のいずれかを指定してください",
       true},
      {{"schedule", "100.5", "1", "12", "12", "--rounding", "yen-floor"},
       "元金 (PRINCIPAL): --rounding yen-floor には 0 から 9007199254740992 (2^53) までの円単位の"
       "整数が必要です",
       false},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "20", "--bonus-instalment", "5"},
       "オプション --bonus-share と --bonus-instalment は一緒に使えません",
       true},
      {{"count", "20000000", "3", "12", "50000"},
       "返済回数がありません: 返済額が初回の利息 50000.00 を超えず、元金が減りません",
       false},
      {{"schedule", "1", "1", "12", "1", "--bonus-months", "6,12"},
       "オプション --bonus-months には --bonus-share または --bonus-instalment も必要です",
       true},
      {{"schedule", "1", "1", "12", "1", "--method", "level", "--method", "equal-principal"},
       "オプション --method が「level」と「equal-principal」の2回指定されています: 1回だけ指定"
       "してください",
       true},
      {{"schedule", "1", "1", "12", "1", "--prepay", "12:0"},
       "オプション --prepay: 「12:0」は使えません: 金額 0 が 0 以下です。120:1000000 のような "
       "ROW:AMOUNT[:shorten|:reduce]を指定してください",
       true},
      {{"schedule", "1", "1", "12", "1", "--bonus-share", "100.5"},
       "オプション --bonus-share: 「100.5」は使えません: 割合 100.5 が 100 を超えています。0 "
       "より大きく 100 以下の割合 (%)を指定してください",
       true},
      {{"rate", "-5", "100", "12", "12"},
       "金利がありません: 元金と返済額は 0 以上でなければなりません",
       false},
      {{"schedule", "1000000", "3", "12", "420", "--rounding", "cent", "--prepay", "420:1"},
       "オプション --prepay 420:1: 420 回目は最終回 (420 回目) より前ではありません。最終回で残高は"
       "すべて返済されます",
       false},
      {{"schedule", "1000000", "3", "12", "420", "--rounding", "cent", "--prepay", "12:0.004"},
       "オプション --prepay 12:0.004: 金額が返済予定表の最小単位 0.01 "
       "未満のため、何も返済されません",
       false},
      {{"schedule", "1000000", "3", "12", "5", "--rounding", "yen-floor", "--bonus-share", "10"},
       "ボーナス返済がありません: 5 回の返済のどれもボーナス月に当たりません",
       false},

      {{"borrow", "5e6", "3", "12", "420", "--ratio", "abc"},
       "オプション --ratio: 「abc」は使えません: 数値でも規定の名前でもありません。0 より大きく "
       "100 以下の割合 (%)、または flat35を指定してください",
       true},
      {{"borrow", "0", "3", "12", "420"}, "年収 (INCOME): 0 より大きい年収が必要です", false},
      {{"borrow", "5e6", "3", "12", "420", "--other-repayments", "1750000"},
       "借入可能額はありません: 返済負担率 35 % で返済できる年 1750000.00 を、ほかの借入の返済"
       "がすべて使います",
       false},
      {{"schedule", "1", "0", "24", "10", "--start", "2025-01"},
       "オプション --start には、返済の間隔が月単位になる年間返済回数 (1、2、3、4、6、12) が"
       "必要です (24 は使えません)",
       true},
      {{"schedule", "1", "0", "1", "2", "--start", "9999-01"},
       "オプション --start: 最終回の返済が 9999年12月より後 (10000-01) になります",
       true},
      {{"schedule", "1", "0", "12", "10", "--prepay", "2025-03:1", "--rounding", "yen-floor"},
       "オプション --prepay: 「2025-03:1」は使えません: 年月 2025-03 には、各回に年月を付ける "
       "--start が必要です。120:1000000 のような ROW:AMOUNT[:shorten|:reduce]を指定してください",
       true},
      {{"schedule", "1", "0", "12", "420", "--years", "35"},
       "総返済回数 (COUNT)「420」とオプション --years の両方で返済回数を指定しています: "
       "どちらか一方にしてください (--years を使うと schedule の引数は3つです)",
       true},
  };
  // Passes the local Japanese hint; with kHint, each row marked true would fail.
  ExpectRefused(cases, Lang::kJapanese, hint);
}

// Help goes to stdout with status 0, since it was asked for, unlike the hint of a refusal, which
// goes to stderr with status 2.
TEST(UsageTest, HelpAndVersion) {
  const RunResult help = RunCalc({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match only at the very start, so it yields 0 for a matching prefix
  // and npos otherwise. A plain find would also accept the usage line further down.
  EXPECT_EQ(help.out.rfind(
                "Usage: tovel-calc payment PRINCIPAL RATE PER-YEAR {COUNT|--years YEARS}\n", 0),
            0u)
      << help.out;
  // The help states the decision on negative counts and the exit statuses.
  EXPECT_NE(help.out.find("Negative counts are refused"), std::string::npos);
  // The searched text must lie within one line of the help, so wrapping the help differently can
  // break this check even when no word changes.
  EXPECT_NE(help.out.find("Exit status: 0 done; 1 the output could not be written; 2 the"),
            std::string::npos);
  // Asked for anywhere, even among bad arguments, help wins.
  EXPECT_EQ(RunCalc({"schedule", "abc", "-h"}).out, help.out);
  // Compares with the complete general help, so a command name beside --help must not lead to a
  // different text.
  EXPECT_EQ(RunCalc({"payment", "--help", "1"}).out, help.out);

  const RunResult version = RunCalc({"--version"});
  EXPECT_EQ(version.status, 0);
  // TOVEL_VERSION must expand to a quoted string literal, because the compiler joins it to its
  // neighbours; a bare number there would not compile.
  EXPECT_EQ(version.out, "tovel-calc (Tovel) " TOVEL_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // --version stands alone.
  const RunResult with_command = RunCalc({"payment", "--version"});
  // The opposite of --help, which wins over whatever surrounds it: beside a command, --version is
  // refused and prints no version.
  EXPECT_EQ(with_command.status, 2);
  EXPECT_EQ(with_command.out, "");
  EXPECT_EQ(with_command.err,
            "tovel-calc: option --version takes no other arguments\n"
            "Try 'tovel-calc --help' for more information.\n");
}

// Samples the start of the help and one later sentence, so translated wording elsewhere can change
// without touching this test.
TEST(UsageTest, JapaneseHelp) {
  if (!CanRunIn(Lang::kJapanese)) {
    GTEST_SKIP() << "the session's display language is not Japanese";
  }
  const RunResult help = RunCalc({"--help"}, Lang::kJapanese);
  EXPECT_EQ(help.status, 0);
  // The prefix check of HelpAndVersion again. Only the leading words are translated; the argument
  // names of the synopsis stay as in English.
  EXPECT_EQ(help.out.rfind(
                "使い方: tovel-calc payment PRINCIPAL RATE PER-YEAR {COUNT|--years YEARS}\n", 0),
            0u)
      << help.out;
  // The same decision on negative counts that the English help is searched for; the two have to be
  // kept in step.
  EXPECT_NE(help.out.find("負の回数は受け付けません"), std::string::npos);
}

#ifdef _WIN32
// On a console the text goes through WriteConsoleW, so Japanese shows
// correctly whatever the console's code page.
TEST(UsageTest, JapaneseOnAConsole) {
  if (!CanRunIn(Lang::kJapanese)) {
    GTEST_SKIP() << "the session's display language is not Japanese";
  }
  // RATE is the bad argument, so the message holds Japanese, Latin letters and the quoted input on
  // one line.
  const RunResult error = RunOnConsole(TOVEL_CALC_PROGRAM, {"payment", "1", "abc", "12", "1"});
  EXPECT_EQ(error.status, 2);
  // The message is looked for in out, although the program reports refusals on stderr: for a
  // console run, out is where the shown text is expected. The check ends at the colon and leaves
  // the rest of the message open.
  EXPECT_NE(error.out.find("tovel-calc: 年利 (RATE): 「abc」は数値ではありません:"),
            std::string::npos)
      << error.out << error.err;
  const RunResult table = RunOnConsole(TOVEL_CALC_PROGRAM, {"schedule", "100", "6", "12", "3"});
  EXPECT_EQ(table.status, 0);
  // The first row follows from the arguments: 6 % / 12 of 100 is 0.50 interest, 33.67 - 0.50 =
  // 33.17 principal, 100 - 33.17 = 66.83 balance. The heading's spaces assume that a Japanese
  // character fills two cells: the first column is 4 cells wide and the others 9, so the three
  // characters of the instalment heading follow three spaces.
  EXPECT_NE(table.out.find("  回   返済額     利息     元金     残高\n"
                           "   1    33.67     0.50    33.17    66.83\n"),
            std::string::npos)
      << table.out << table.err;
  // The totals agree with each other: 100.00 principal + 1.00 interest = 101.00 paid. The balance
  // column has no total, and the line must end right after the principal, without padding.
  EXPECT_NE(table.out.find("\n合計   101.00     1.00   100.00\n"), std::string::npos) << table.out;
}
#endif

#ifndef _WIN32
// POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG; the first one set
// and not empty decides. No installed locale is needed, and LANGUAGE (a GNU
// extension) is not consulted.
TEST(UsageTest, LanguageFollowsTheLocaleVariablesInPosixOrder) {
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
  // One environment and the language it must lead to.
  struct Case {
    // An empty optional stands for a variable that is not set, an empty string for one that is set
    // to nothing. Both are needed, since the rule passes over either and the program could
    // mishandle just one.
    Env environment;
    bool japanese;
  };
  // Names the empty optional so that the rows below can be read.
  const std::optional<std::string> unset;
  // The rows separate the steps of the rule. An empty LC_ALL gives way to LC_MESSAGES, but an
  // LC_MESSAGES of en_US.UTF-8 decides even though LANG is Japanese. "ja" may stand alone or be
  // followed by a territory, an encoding or a modifier, while jam_JM.UTF-8 is another language
  // that merely begins with the same two letters.
  const Case cases[] = {
      {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "C"}, {"LANG", "C"}}, true},
      {{{"LC_ALL", "C"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, false},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "C"}}, true},
      {{{"LC_ALL", unset}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, false},
      {{{"LC_ALL", unset}, {"LC_MESSAGES", ""}, {"LANG", "ja"}}, true},
      {{{"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "ja_JP@cjknarrow"}}, true},
      {{{"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "jam_JM.UTF-8"}}, false},
      {{{"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", unset}, {"LANGUAGE", "ja"}}, false},
      {{{"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", unset}}, false},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.environment = c.environment;
    // Rows with three variables get LANGUAGE as unset, so a value in the tester's own session
    // plays no part. The row with four names LANGUAGE itself and is left alone; a new row of four
    // or more entries must include it too.
    if (c.environment.size() < 4) {
      options.environment.push_back({"LANGUAGE", unset});
    }
    // Calls RunProgram with these variables instead of RunCalc, whose Lang argument would choose
    // the language that is under test. COUNT is left out on purpose: the refusal is a message that
    // exists in both languages.
    const RunResult r = RunProgram(TOVEL_CALC_PROGRAM, {"payment", "1", "1", "12"}, options);
    // Builds a trace such as "LC_ALL=(unset) LC_MESSAGES= LANG=ja ", which tells an unset variable
    // from an empty one when a row fails.
    std::string env;
    for (const auto& [name, value] : c.environment) {
      env += name + "=" + value.value_or("(unset)") + " ";
    }
    SCOPED_TRACE(env);
    EXPECT_EQ(r.status, 2);
    // Comparing the start is enough to tell the languages apart, as the two expected beginnings
    // differ right after "tovel-calc: ".
    EXPECT_EQ(r.err.rfind(c.japanese ? "tovel-calc: 総返済回数 (COUNT) がありません"
                                     : "tovel-calc: missing COUNT",
                          0),
              0u)
        << r.err;
  }
}
#endif

// The reader of a 2^31 - 1 row schedule goes away after the first rows: the
// program stops at once and silently, by SIGPIPE, or with status 141 where
// the signal is ignored (and on Windows).
TEST(UsageTest, StopsQuietlyWhenTheReaderGoesAway) {
  // One schedule for each output format: table, JSON and CSV. Even at one byte a row, 2147483647
  // rows exceed 2 GB, so the program cannot be done before its reader leaves.
  const std::vector<std::vector<std::string>> schedules = {
      {"schedule", "100", "0", "12", "2147483647"},
      {"schedule", "100", "0", "12", "2147483647", "--format", "json"},
      {"schedule", "100000000", "0", "12", "2147483647", "--rounding", "yen-floor", "--format",
       "csv"},
  };
  for (const auto& args : schedules) {
    // Tries both ways a program can inherit SIGPIPE: with the default action, which ends it on the
    // write, and ignored, where the write fails and the program has to notice that itself.
    for (bool ignore_sigpipe : {false, true}) {
      if (!ignore_sigpipe && CalcIsWasi()) {
        continue;  // see the skip below
      }
      RunOptions options;
      // More than the 64 KiB a Linux pipe holds, so the program has to be writing while the reader
      // takes the rows.
      options.close_output_after = 100000;
      options.ignore_sigpipe = ignore_sigpipe;
      // Bounds a program that goes on computing rows after the pipe has closed; the timed_out
      // check below then names that cause.
      options.timeout_seconds = 60;
      const RunResult r = RunCalc(args, Lang::kEnglish, options);
      SCOPED_TRACE(Describe(args, r));
      EXPECT_FALSE(r.timed_out);
      // Shows that rows were really arriving before the pipe closed. Without it, a program that
      // ended early and silently could satisfy the check on stderr.
      EXPECT_GE(r.out.size(), 100000u);
      // A reader that has left is not reported as an error, in contrast to the full device in
      // WriteFailureIsReported.
      EXPECT_EQ(r.err, "");
#ifdef _WIN32
      // Windows has no SIGPIPE, so both rounds of the inner loop expect the same status here.
      EXPECT_EQ(r.status, 141);
#else
      if (ignore_sigpipe) {
        EXPECT_TRUE(r.exited);
        // 141 is 128 + 13, the status a shell reports for a process ended by SIGPIPE, signal 13 on
        // Linux. A script thus sees the same number in both rounds.
        EXPECT_EQ(r.status, 141);
      } else {
        // Ended by the signal, so there is no exit status to compare and the signal number is
        // checked instead.
        EXPECT_FALSE(r.exited);
        EXPECT_EQ(r.signal, SIGPIPE);
      }
#endif
    }
  }
  // Stands after the loops so that the runs with SIGPIPE ignored are still made and checked. A
  // failure recorded there still fails the test; the skip only marks what was not tried.
  if (CalcIsWasi()) {
    GTEST_SKIP() << "SIGPIPE's default ending not tried: a WASI module gets no signals "
                    "(only the runs with SIGPIPE ignored ran)";
  }
}

#ifndef _WIN32
// Any other failure to write is reported, with status 1.
TEST(UsageTest, WriteFailureIsReported) {
  // Only stdout is redirected to a file; stderr is still captured, which is how the report can be
  // read below.
  RunOptions options;
  // On Linux each write to /dev/full fails with ENOSPC. Output as short as this may stay in a
  // buffer until the program ends, so the failure can appear as late as the final flush, and that
  // result has to be checked as well.
  options.stdout_file = "/dev/full";
  const RunResult r = RunCalc({"payment", "100", "12", "12", "2"}, Lang::kEnglish, options);
  EXPECT_TRUE(r.exited);
  // Status 1 sets a failed write apart from refused arguments (2) and from a reader that went away
  // (141), so a script can tell a full disk from a mistyped command.
  EXPECT_EQ(r.status, 1);
  // The part after the last colon is the system's own text for ENOSPC. No hint follows, because
  // the command line was not at fault.
  EXPECT_EQ(r.err, "tovel-calc: cannot write the output: No space left on device\n");
}
#endif

}  // namespace
}  // namespace tovel::test
