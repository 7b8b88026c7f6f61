/*
 * Turns the text of command-line option values into fields of a Request, and describes the options
 * themselves in one table, kOptions. A row of the table ties an option's names and help to the
 * commands that take it, the function that reads its value, and the options it needs or excludes.
 * A reader returns true once the value is taken, or false with an OptionFault that says what was
 * wrong; a request whose reader returned false may be half filled. Rows given as year-months stay
 * months after reading, and ResolveRow turns them into row numbers once the request has its
 * calendar.
 */
#include "cli/options.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "arith/strict_field.h"
#include "plan/borrow.h"

namespace tovel::cli {
namespace {

// Sets of commands, one bit each, joined with |. Overlap does no harm: kAnswers | kPlans | kBorrow
// in the --json row covers payment, principal, schedule, count, rate and borrow.
constexpr CommandSet kAnswers = Bit(Command::kPayment) | Bit(Command::kPrincipal);
constexpr CommandSet kSchedule = Bit(Command::kSchedule);
constexpr CommandSet kPlans = Bit(Command::kSchedule) | Bit(Command::kCount) | Bit(Command::kRate);
constexpr CommandSet kBorrow = Bit(Command::kBorrow);
// The commands with COUNT among their arguments.
constexpr CommandSet kCounted = kAnswers | kSchedule | Bit(Command::kRate) | kBorrow;

// The part is copied into a string of the fault's own, so the fault stays usable after the text
// behind the view is gone. Without a part it holds an empty string.
OptionFault Fault(OptionFault::Kind kind, std::string_view part = {}) {
  return {kind, std::string(part)};
}

// The fault of a number the strict readers refuse; an empty value is not of
// the option's form.
OptionFault NumberFault(StrictProblem why, std::string_view part, OptionFault::Kind empty) {
  // Each kind has its own case and there is no default, so a compiler can warn when StrictProblem
  // gains a kind that is not handled here. The four kinds that break share the return below.
  // Callers with a special message for a number out of range, such as ReadMonth and ReadRowRef,
  // pick those kinds out before they come here.
  switch (why) {
    case StrictProblem::kEmpty:
      return Fault(empty);
    case StrictProblem::kTooLong:
      return Fault(OptionFault::kTooLong, part);
    case StrictProblem::kNotWholeNumber:
      return Fault(OptionFault::kNotWholeNumber, part);
    case StrictProblem::kNotNumber:
    case StrictProblem::kNegative:
    case StrictProblem::kTooLarge:
    case StrictProblem::kTooSmall:
      break;
  }
  return Fault(OptionFault::kNotNumber, part);
}

// An amount: a strict decimal, finite, above 0 (or with zero_allowed, not
// negative).
bool ReadAmount(std::string_view text, bool zero_allowed, OptionFault::Kind empty,
                OptionFault& fault) {
  StrictProblem why = StrictProblem::kEmpty;
  const std::optional<double> value = ReadStrictDecimal(text, why);
  if (!value) {
    fault = NumberFault(why, text, empty);
    return false;
  }
  // The two tests treat the edges differently. With zero_allowed, 0 and -0 pass because neither is
  // below 0; without it, !(x > 0) refuses 0, -0 and also NaN, for which every ordered comparison
  // is false.
  if (zero_allowed ? *value < 0 : !(*value > 0)) {
    fault =
        Fault(zero_allowed ? OptionFault::kNegativeAmount : OptionFault::kAmountNotAbove0, text);
    return false;
  }
  // Infinity passes both sign tests, and NaN passes the one for zero_allowed, so finiteness needs
  // a test of its own. It comes after the sign test, so a value that is both negative and infinite
  // is reported for its sign.
  if (!std::isfinite(*value)) {
    fault = Fault(OptionFault::kAmountNotFinite, text);
    return false;
  }
  return true;
}

// A calendar month, 1 to 12.
std::optional<int32_t> ReadMonth(std::string_view text, OptionFault& fault) {
  StrictProblem why = StrictProblem::kEmpty;
  const std::optional<int32_t> month = ReadStrictCount(text, why, 1, 12);
  if (!month) {
    // A whole number outside 1 to 12, such as 0 or 13, is well formed but no month, so it gets
    // kNotMonth. Left to NumberFault, it would be reported as not being a number.
    const bool range = why == StrictProblem::kNegative || why == StrictProblem::kTooLarge ||
                       why == StrictProblem::kTooSmall;
    fault =
        range ? Fault(OptionFault::kNotMonth, text) : NumberFault(why, text, OptionFault::kForm);
  }
  return month;
}

// One of an option's words and what it stands for.
template <typename T>
struct Word {
  // A view, not a copy. The word tables here are built from string literals, which last for the
  // whole run; a table built from temporary strings would leave it dangling.
  std::string_view word;
  T value;
};

// The value of the word text is, or nothing with fault set (of kind `kind`
// with the text as its part, or the option's form when kind is kForm).
template <typename T, std::size_t N>
std::optional<T> ReadWord(std::string_view text, const Word<T> (&words)[N], OptionFault& fault,
                          OptionFault::Kind kind = OptionFault::kForm) {
  // The comparison is exact, so case and spaces count: "CSV" is not "csv". An empty text matches
  // no word in these tables and ends up as a fault like any other unknown word.
  for (const Word<T>& w : words) {
    if (w.word == text) {
      return w.value;
    }
  }
  // kForm carries no part, because the option's form text already lists the accepted words. The
  // other kinds quote the text that was not recognised.
  fault = Fault(kind, kind == OptionFault::kForm ? std::string_view() : text);
  return std::nullopt;
}

// Reads a word into the request's field.
template <typename T, std::size_t N>
bool ReadWordInto(std::string_view text, const Word<T> (&words)[N], T& field, OptionFault& fault) {
  // The field is assigned after a match and otherwise left alone, so a refused word does not
  // disturb the value the request already had.
  const std::optional<T> value = ReadWord(text, words, fault);
  if (value) {
    field = *value;
  }
  return value.has_value();
}

// The option takes no value, so the first argument is ignored. It sets the same field as
// ReadFormat does for "json", which is what makes the two spellings equal.
bool ReadJson(std::string_view, Request& request, OptionFault&) {
  request.format = Format::kJson;
  return true;
}

bool ReadFormat(std::string_view value, Request& request, OptionFault& fault) {
  static constexpr Word<Format> kFormats[] = {
      {"table", Format::kTable}, {"csv", Format::kCsv}, {"json", Format::kJson}};
  return ReadWordInto(value, kFormats, request.format, fault);
}

// ReadRounding does the parsing. The policy and the text it came from are stored together, and
// after the parse has succeeded, so the two cannot describe different roundings.
bool ReadRoundingValue(std::string_view value, Request& request, OptionFault& fault) {
  const std::optional<plan::RoundingPolicy> policy = ReadRounding(value, fault);
  if (!policy) {
    return false;
  }
  request.policy = *policy;
  request.rounding = value;
  return true;
}

// The amount is kept as the text the user wrote; ReadAmount parses it just to check it. The text
// is stored before the check, so after a false return the request holds the refused text and must
// not be used.
bool ReadInstallment(std::string_view value, Request& request, OptionFault& fault) {
  request.installment = value;
  return ReadAmount(value, true, OptionFault::kForm, fault);
}

// EqualPrincipal looks at the field set here, so a rule that depends on the method gives its true
// answer after --method has been read.
bool ReadMethod(std::string_view value, Request& request, OptionFault& fault) {
  static constexpr Word<plan::Method> kMethods[] = {
      {"level", plan::Method::kLevel}, {"equal-principal", plan::Method::kEqualPrincipal}};
  return ReadWordInto(value, kMethods, request.method, fault);
}

bool ReadBonusShare(std::string_view value, Request& request, OptionFault& fault) {
  StrictProblem why = StrictProblem::kEmpty;
  const std::optional<double> share = ReadStrictDecimal(value, why);
  if (!share) {
    fault = NumberFault(why, value, OptionFault::kForm);
    return false;
  }
  // The share must lie above 0 and at most at 100, so 100 itself is accepted. Written as !(x > 0),
  // the first test also catches NaN, and the second catches infinity, so no separate test for
  // finiteness is needed as in ReadAmount.
  if (!(*share > 0)) {
    fault = Fault(OptionFault::kShareNotAbove0, value);
    return false;
  }
  if (*share > 100) {
    fault = Fault(OptionFault::kShareAbove100, value);
    return false;
  }
  request.bonus_share = value;
  return true;
}

// Unlike --instalment, this amount must be above 0: zero_allowed is false, so "0" gives
// kAmountNotAbove0.
bool ReadBonusInstallment(std::string_view value, Request& request, OptionFault& fault) {
  request.bonus_installment = value;
  return ReadAmount(value, false, OptionFault::kForm, fault);
}

bool ReadBonusMonths(std::string_view value, Request& request, OptionFault& fault) {
  // Splits at the first comma and leaves the rest to ReadMonth. "6,12" gives 6 and 12; "6," has an
  // empty second month and gives kForm; "6,12,1" fails because "12,1" is not a month.
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) {
    fault = Fault(OptionFault::kForm);
    return false;
  }
  const std::optional<int32_t> first = ReadMonth(value.substr(0, comma), fault);
  if (!first) {
    return false;
  }
  const std::optional<int32_t> second = ReadMonth(value.substr(comma + 1), fault);
  if (!second) {
    return false;
  }
  if (*first == *second) {
    fault = Fault(OptionFault::kSameMonths);
    return false;
  }
  // Both months are stored after all checks have passed, so a bad second month does not leave a
  // new first one behind. They keep the order they were given in: "12,6" stores 12 and then 6, so
  // code that needs them in calendar order has to sort them.
  request.bonus_months[0] = *first;
  request.bonus_months[1] = *second;
  return true;
}

bool ReadFirstMonth(std::string_view value, Request& request, OptionFault& fault) {
  const std::optional<int32_t> month = ReadMonth(value, fault);
  // On failure the field becomes 0, which lies outside 1 to 12 and so cannot be mistaken for a
  // month that was read.
  request.first_month = month.value_or(0);
  return month.has_value();
}

// The ROW: in front of an option's value, and what follows it; false, with
// fault set, without a colon or with a row ReadRowRef refuses.
bool ReadRowPrefix(std::string_view value, Request::RowRef& at, std::string_view& rest,
                   OptionFault& fault) {
  // The first colon ends the row, so the rest may hold further colons: "120:1000000:reduce" gives
  // the row text "120" and the rest "1000000:reduce". An empty row, as in ":1000000", is reported
  // as kMissingRow by ReadRowRef.
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    fault = Fault(OptionFault::kForm);
    return false;
  }
  rest = value.substr(colon + 1);
  return ReadRowRef(value.substr(0, colon), at, fault, OptionFault::kMissingRow);
}

// ROW:AMOUNT[:shorten|:reduce], the row checked first, then the amount,
// then the effect. Prepayments are put in row order once all are read.
bool ReadPrepay(std::string_view value, Request& request, OptionFault& fault) {
  Request::RowRef at;
  std::string_view amount;
  if (!ReadRowPrefix(value, at, amount, fault)) {
    return false;
  }
  // The row is already cut off, so this colon separates the amount from the effect. Without one,
  // the effect stays at the default "shorten". With a colon and nothing behind it, the effect is
  // empty and is refused as kNotEffect.
  const std::size_t second = amount.find(':');
  std::string_view how = "shorten";
  if (second != std::string_view::npos) {
    // The effect has to be taken before the next line shortens amount, because both are cut from
    // the same view. From "1000000:reduce" this gives "reduce" and then "1000000".
    how = amount.substr(second + 1);
    amount = amount.substr(0, second);
  }
  if (!ReadAmount(amount, false, OptionFault::kMissingAmount, fault)) {
    return false;
  }
  static constexpr Word<plan::PrepayEffect> kEffects[] = {
      {"shorten", plan::PrepayEffect::kShortenTerm},
      {"reduce", plan::PrepayEffect::kLowerInstallment}};
  const std::optional<plan::PrepayEffect> effect =
      ReadWord(how, kEffects, fault, OptionFault::kNotEffect);
  if (!effect) {
    return false;
  }
  // Appended, not assigned, because the option may be repeated. The amount and the whole value are
  // copied into strings, so the entry does not depend on the argument's text; at may still name a
  // month that ResolveRow has to turn into a row.
  request.prepayments.push_back({std::move(at), std::string(amount), *effect, std::string(value)});
  return true;
}

// ROW:RATE, the row checked first, then the rate, read as the RATE
// argument is; its range (not negative, exact enough) is the plan's to
// refuse, which names the option.
bool ReadRateFrom(std::string_view value, Request& request, OptionFault& fault) {
  Request::RowRef at;
  std::string_view rate;
  if (!ReadRowPrefix(value, at, rate, fault)) {
    return false;
  }
  // The sense is the reverse of the readers that return a value: a result here is a problem, and
  // no result means that the rate is well formed. "13:" has an empty rate and gives kMissingRate.
  if (const std::optional<StrictProblem> why = StrictDecimalProblem(rate)) {
    fault = NumberFault(*why, rate, OptionFault::kMissingRate);
    return false;
  }
  request.rate_changes.push_back({std::move(at), std::string(rate), std::string(value)});
  return true;
}

// A percentage or a rule's name; the percentage's range is the answer's to
// refuse (plan/borrow.h), which names the option.
bool ReadRatio(std::string_view value, Request& request, OptionFault& fault) {
  // Rule names are looked up first, since a name such as flat35 is not a decimal and would fail
  // the number check. Text that is neither gets kNotRatio, which fits both readings better than a
  // message about numbers.
  if (plan::FindRatioRule(value) == nullptr) {
    if (const std::optional<StrictProblem> why = StrictDecimalProblem(value)) {
      fault = *why == StrictProblem::kNotNumber ? Fault(OptionFault::kNotRatio, value)
                                                : NumberFault(*why, value, OptionFault::kForm);
      return false;
    }
  }
  request.ratio = value;
  return true;
}

bool ReadOtherRepayments(std::string_view value, Request& request, OptionFault& fault) {
  request.other_repayments = value;
  return ReadAmount(value, true, OptionFault::kForm, fault);
}

// The units are compared as words, not as numbers, so "10000" is accepted while "010000" or
// "10,000" is refused.
bool ReadUnit(std::string_view value, Request& request, OptionFault& fault) {
  static constexpr Word<plan::BorrowUnit> kUnits[] = {
      {"1", plan::BorrowUnit::kYen},
      {"10000", plan::BorrowUnit::kTenThousand},
      {"100000", plan::BorrowUnit::kHundredThousand}};
  return ReadWordInto(value, kUnits, request.unit, fault);
}

// A term in whole years from 1; what it gives (years x PER-YEAR) is
// checked once PER-YEAR is read.
bool ReadYears(std::string_view value, Request& request, OptionFault& fault) {
  StrictProblem why = StrictProblem::kEmpty;
  // The number itself is dropped and the text is kept. The upper limit is just the largest
  // int32_t, so a value that passes here can still give too large a product with PER-YEAR; code
  // that multiplies the two must not assume that it fits.
  if (!ReadStrictCount(value, why, 1, std::numeric_limits<int32_t>::max())) {
    const bool range = why == StrictProblem::kNegative || why == StrictProblem::kTooLarge ||
                       why == StrictProblem::kTooSmall;
    // Zero, negative and huge terms are reported as kForm, because the option's form text, a whole
    // number of years from 1, already states the limit.
    fault = range ? Fault(OptionFault::kForm) : NumberFault(why, value, OptionFault::kForm);
    return false;
  }
  request.years = value;
  return true;
}

bool ReadStart(std::string_view value, Request& request, OptionFault& fault) {
  plan::YearMonthProblem why{};
  request.start = plan::ReadYearMonth(value, why);
  if (!request.start) {
    // substr(5) skips "YYYY-", so "2025-13" reports the part "13". It throws on a text shorter
    // than five characters, so this line relies on kMonth being given just for text with the full
    // YYYY-MM shape.
    fault = why == plan::YearMonthProblem::kMonth ? Fault(OptionFault::kNotMonth, value.substr(5))
                                                  : Fault(OptionFault::kForm);
  }
  return request.start.has_value();
}

bool ReadDue(std::string_view value, Request& request, OptionFault& fault) {
  static constexpr Word<plan::Due> kDues[] = {{"end", plan::Due::kEnd},
                                              {"start", plan::Due::kStart}};
  return ReadWordInto(value, kDues, request.due, fault);
}

bool ReadBalloon(std::string_view value, Request& request, OptionFault& fault) {
  request.balloon = value;
  return ReadAmount(value, true, OptionFault::kForm, fault);
}

bool ReadReview(std::string_view value, Request& request, OptionFault& fault) {
  static constexpr Word<plan::Review> kReviews[] = {
      {"5y125", plan::Review::kFiveYearsCapped},
      {"5y125-lump", plan::Review::kFiveYearsCappedLump}};
  // The word is kept beside the value it stands for, and is stored before it is checked, so it
  // means something only after a true return.
  request.review_text = value;
  return ReadWordInto(value, kReviews, request.review, fault);
}

// The reader for --help and --version, which take no value and change nothing in the request. It
// gives their rows a function to call like the rest, so no row holds an empty pointer.
bool ReadNothing(std::string_view, Request&, OptionFault&) {
  return true;
}

// The condition in the --method row: equal principal parts rule out a stated --instalment, while
// --method level can stand with one. It looks at the request, not at the option's text, so it
// needs the method to have been read.
bool EqualPrincipal(const Request& request) {
  return request.method == plan::Method::kEqualPrincipal;
}

constexpr Needs kNoNeeds{};
constexpr Excludes kNoExcludes{};
// Either of the two meets this need. They cannot both be asked for, since the rows of
// --bonus-share and --bonus-instalment exclude each other.
constexpr Needs kNeedsBonus{OptionId::kBonusShare, OptionId::kBonusInstallment};

// Ids and names must stay unique: SpecOf looks a row up by id, and FindOption takes the first name
// that matches. An empty value name goes with a reader that ignores its value, as for --json. The
// flag is true for --prepay and --rate-from, whose readers append to a list; the other readers
// overwrite a field, so a second use would silently replace the first. The last two pairs hold up
// to two needs and two exclusions, filled up with kNoNeeds and kNoExcludes.
constexpr OptionSpec kOptions[] = {
    {OptionId::kJson,
     "--json",
     "",
     "",
     kAnswers | kPlans | kBorrow,
     ReadJson,
     false,
     OptionId::kFormat,
     "json",
     {},
     {"print JSON: payment and principal with the texts\n"
      "and the full-precision values; schedule, count,\n"
      "rate and borrow the same as --format json",
      "JSON で出力します: payment、principal は文字列と\n"
      "全精度の値。schedule、count、rate、borrow では\n"
      "--format json と同じです"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kRounding,
     "--rounding",
     "",
     "R",
     kPlans,
     ReadRoundingValue,
     false,
     OptionId::kNone,
     "",
     {"{presets} or instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]",
      "{presets}、または instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]"},
     {"how amounts are rounded,\n"
      "a preset or instalment=MODE[:UNIT],\n"
      "interest=MODE[:UNIT][,last=clears|level]\n"
      "(MODE none|floor|nearest|ceiling, UNIT 0.01|1|100)",
      "金額の丸め方。プリセット名か\n"
      "instalment=MODE[:UNIT],\n"
      "interest=MODE[:UNIT][,last=clears|level]\n"
      "(MODE は none|floor|nearest|ceiling、\n"
      "UNIT は 0.01|1|100)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kFormat,
     "--format",
     "",
     "table|csv|json",
     kPlans | kBorrow,
     ReadFormat,
     false,
     OptionId::kNone,
     "",
     {"table, csv or json", "table、csv、json のいずれか"},
     {"the form of\nthe output (default table; --json is --format json)",
      "出力形式\n(既定は table。--json は --format json と同じ)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kYears,
     "--years",
     "",
     "YEARS",
     kCounted,
     ReadYears,
     false,
     OptionId::kNone,
     "",
     {"a whole number of years from 1", "1 以上の整数 (年)"},
     {"the\n"
      "term in years, for COUNT = YEARS x PER-YEAR,\n"
      "in place of COUNT (the command then takes\n"
      "three arguments: ... PER-YEAR --years 35)",
      "返済\n"
      "期間 (年)。COUNT の代わりに指定し、\n"
      "COUNT = YEARS x PER-YEAR になります\n"
      "(引数は3つ: ... PER-YEAR --years 35)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kInstallment,
     "--instalment",
     "",
     "AMOUNT",
     kSchedule,
     ReadInstallment,
     false,
     OptionId::kNone,
     "",
     {"an amount of 0 or more", "0 以上の金額"},
     {"start from this instalment", "この返済額から始めます"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kMethod,
     "--method",
     "",
     "level|equal-principal",
     kSchedule,
     ReadMethod,
     false,
     OptionId::kNone,
     "",
     {"level or equal-principal", "level または equal-principal"},
     {"level instalments (default), or equal\nprincipal parts with interest on the balance",
      "元利均等返済 (既定) か元金均等返済"},
     {kNoNeeds, kNoNeeds},
     {Excludes{OptionId::kInstallment, EqualPrincipal}, kNoExcludes}},
    {OptionId::kStart,
     "--start",
     "",
     "YYYY-MM",
     kSchedule | Bit(Command::kCount),
     ReadStart,
     false,
     OptionId::kNone,
     "",
     {"a year-month YYYY-MM from 0001-01 to 9999-12, such as 2025-04",
      "2025-04 のような 0001-01 から 9999-12 までの年月 YYYY-MM"},
     {"the year-month of the first\n"
      "repayment: every row gets its year-month\n"
      "(a row every 12 / PER-YEAR months, so PER-YEAR\n"
      "1, 2, 3, 4, 6 or 12), the summary the last one,\n"
      "--prepay takes YYYY-MM for ROW, and the bonus\n"
      "months follow the calendar; with count, the\n"
      "year-month of the last repayment",
      "初回返済の年月。各回に年月を\n"
      "付け (12 / PER-YEAR か月ごと。PER-YEAR は\n"
      "1、2、3、4、6、12 のいずれか)、最終回の年月を\n"
      "示します。--prepay の ROW に YYYY-MM を使え、\n"
      "ボーナス月は暦に従います。count では最終回の年月を\n"
      "示します"},
     {kNoNeeds, kNoNeeds},
     {Excludes{OptionId::kFirstMonth}, kNoExcludes}},
    {OptionId::kBonusShare,
     "--bonus-share",
     "",
     "PERCENT",
     kSchedule,
     ReadBonusShare,
     false,
     OptionId::kNone,
     "",
     {"a percentage above 0, at most 100", "0 より大きく 100 以下の割合 (%)"},
     {"that share of the principal repaid in\n"
      "bonus repayments, twice a year; needs monthly\n"
      "repayments (PER-YEAR 12) and a --rounding that\n"
      "rounds the interest, such as yen-floor",
      "元金のこの割合を年2回のボーナス返済で\n"
      "返済します。毎月返済 (PER-YEAR 12) と、利息を\n"
      "丸める --rounding (yen-floor など) が必要です"},
     {kNoNeeds, kNoNeeds},
     {Excludes{OptionId::kBonusInstallment}, kNoExcludes}},
    {OptionId::kBonusInstallment,
     "--bonus-instalment",
     "",
     "AMOUNT",
     kSchedule,
     ReadBonusInstallment,
     false,
     OptionId::kNone,
     "",
     {"an amount above 0", "0 より大きい金額"},
     {"the bonus repayment, from which the\nshare is derived; needs what --bonus-share needs",
      "ボーナス返済額。割合はここから求めます\n(条件は --bonus-share と同じ)"},
     {kNoNeeds, kNoNeeds},
     {Excludes{OptionId::kBonusShare}, kNoExcludes}},
    {OptionId::kBonusMonths,
     "--bonus-months",
     "",
     "M1,M2",
     kSchedule,
     ReadBonusMonths,
     false,
     OptionId::kNone,
     "",
     {"two different months, such as 6,12", "6,12 のような異なる2つの月"},
     {"the bonus months (default: every sixth\nrepayment)", "ボーナス返済の月 (既定は6回ごと)"},
     {kNeedsBonus, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kFirstMonth,
     "--first-month",
     "",
     "M",
     kSchedule,
     ReadFirstMonth,
     false,
     OptionId::kNone,
     "",
     {"a month from 1 to 12", "1 から 12 までの月"},
     {"with --bonus-months, the month of the\nfirst repayment (default 1; --start gives "
      "it\ninstead)",
      "--bonus-months とともに、初回返済の月\n(既定は 1。--start があればその月)"},
     {kNeedsBonus, Needs{OptionId::kBonusMonths}},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kPrepay,
     "--prepay",
     "",
     "ROW:AMOUNT[:shorten|:reduce]",
     kSchedule,
     ReadPrepay,
     true,
     OptionId::kNone,
     "",
     {"ROW:AMOUNT[:shorten|:reduce], such as 120:1000000",
      "120:1000000 のような ROW:AMOUNT[:shorten|:reduce]"},
     {"a lump sum with repayment ROW (with\n"
      "--start also the year-month YYYY-MM of the\n"
      "row), keeping the instalment (shorten, the\n"
      "default) or the term (reduce); may be\n"
      "repeated; needs a --rounding that rounds the\n"
      "interest; with a bonus it pays the monthly\n"
      "part (the bonus part only beyond it)",
      "ROW 回目 (--start があれば、その回の年月\n"
      "YYYY-MM でも指定可) の返済と一緒に繰上返済します。\n"
      "返済額を変えずに期間を短縮 (shorten、既定) か、\n"
      "期間を変えずに返済額を軽減 (reduce)。複数指定可。\n"
      "利息を丸める --rounding が必要です。ボーナス返済が\n"
      "あれば毎月返済分に充てます (超える額はボーナス分に)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kRateFrom,
     "--rate-from",
     "",
     "ROW:RATE",
     kSchedule,
     ReadRateFrom,
     true,
     OptionId::kNone,
     "",
     {"ROW:RATE, such as 13:3.375", "13:3.375 のような ROW:RATE"},
     {"from repayment ROW on (with --start\n"
      "also the year-month YYYY-MM of the row), the\n"
      "annual rate is RATE percent: each part's\n"
      "instalment is recomputed for its balance and\n"
      "the repayments it has left (equal principal\n"
      "parts and a stated --instalment stay); may be\n"
      "repeated, one rate a row",
      "ROW 回目 (--start があれば、その回の年月\n"
      "YYYY-MM でも指定可) 以降の年利を RATE % に\n"
      "します。各部分の返済額を残高と残りの回数で\n"
      "計算し直します (元金均等の元金部分と、指定した\n"
      "--instalment はそのまま)。複数指定可 (1つの回に1つ)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kDue,
     "--due",
     "",
     "end|start",
     kPlans,
     ReadDue,
     false,
     OptionId::kNone,
     "",
     {"end or start", "end または start"},
     {"when each instalment\n"
      "falls due: at the end of its period (default),\n"
      "or at the start (payments in advance: the first\n"
      "repayment is made as the loan begins and bears\n"
      "no interest); not with bonus repayments",
      "各回の返済の時期:\n"
      "期末 (既定) か期首 (期首払い: 初回は借入と\n"
      "同時で利息が付きません)。ボーナス返済とは\n"
      "併用できません"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kBalloon,
     "--balloon",
     "",
     "AMOUNT",
     kPlans,
     ReadBalloon,
     false,
     OptionId::kNone,
     "",
     {"an amount of 0 or more", "0 以上の金額"},
     {"a balloon (residual\n"
      "value): the level instalment leaves AMOUNT owed\n"
      "after COUNT repayments, and the last one pays it\n"
      "with its instalment; with count, the repayments\n"
      "run until AMOUNT or less is owed. Level\n"
      "instalments only; not with bonus repayments,\n"
      "--prepay or last=level",
      "最終回の残価:\n"
      "元利均等の返済額を COUNT 回の返済後に AMOUNT\n"
      "が残る額とし、最終回に返済額と一緒に支払います。\n"
      "count では残高が AMOUNT 以下になるまで返済します。\n"
      "元利均等返済だけで、ボーナス返済、--prepay、\n"
      "last=level とは併用できません"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kReview,
     "--review",
     "",
     "5y125|5y125-lump",
     kSchedule,
     ReadReview,
     false,
     OptionId::kNone,
     "",
     {"5y125 or 5y125-lump", "5y125 または 5y125-lump"},
     {"variable-rate instalment\n"
      "reviews: a --rate-from changes the interest\n"
      "from its row, but the instalment is recomputed\n"
      "only every 5 years of rows (rows 61, 121, ... at\n"
      "12 a year) from the balance, the rate and the\n"
      "rows left, rising at most 25 % (no floor when it\n"
      "falls); interest above it is unpaid interest, paid\n"
      "first from later instalments, the rest with the\n"
      "last repayment (5y125-lump: paid with the review\n"
      "row instead). A bonus part is reviewed alike on\n"
      "its own rows; a --prepay that reduces sets the\n"
      "instalment afresh outside the 25 % cap. Level\n"
      "repayment at the end of each period with a\n"
      "--rounding that rounds the interest only; not\n"
      "with equal principal, --due start, --balloon or\n"
      "last=level",
      "変動金利の返済額の見直し:\n"
      "--rate-from はその回から利息を変えますが、返済額は\n"
      "5年分の回ごと (年12回なら 61, 121, ... 回目) に\n"
      "残高・金利・残りの回数で計算し直し、増額は 25 %\n"
      "まで (減額に下限なし)。返済額を超える利息は未払利息\n"
      "となり、以後の返済から先に充て、残りは最終回に\n"
      "支払います (5y125-lump: 見直しの回に一括)。\n"
      "ボーナス返済部分は別に同じく見直し、reduce の\n"
      "--prepay は 25 % の上限なしに返済額を定め直します。\n"
      "利息を丸める --rounding で期末払いの元利均等返済\n"
      "だけに使え、元金均等、--due start、--balloon、\n"
      "last=level とは併用できません"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kRatio,
     "--ratio",
     "",
     "PERCENT|flat35",
     kBorrow,
     ReadRatio,
     false,
     OptionId::kNone,
     "",
     {"a percentage above 0, at most 100, or flat35",
      "0 より大きく 100 以下の割合 (%)、または flat35"},
     {"the most that all repayments may take of\n"
      "INCOME a year, in percent, or flat35 (the\n"
      "default): 30 below an income of 4000000 yen,\n"
      "35 from 4000000",
      "年間の総返済額が年収に占める割合の上限\n"
      "(返済負担率、%)、または flat35 (既定):\n"
      "年収 4000000 円未満は 30、4000000 円以上は 35"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kOtherRepayments,
     "--other-repayments",
     "",
     "AMOUNT",
     kBorrow,
     ReadOtherRepayments,
     false,
     OptionId::kNone,
     "",
     {"an amount of 0 or more", "0 以上の金額"},
     {"what other loans repay a year, yen\n(default 0)", "ほかの借入の年間返済額 (円。既定は 0)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kUnit,
     "--unit",
     "",
     "1|10000|100000",
     kBorrow,
     ReadUnit,
     false,
     OptionId::kNone,
     "",
     {"1, 10000 or 100000", "1、10000、100000 のいずれか"},
     {"truncate the amount to this many yen\n(default 10000)",
      "この単位 (円) で切り捨てます (既定は 10000)"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kHelp,
     "--help",
     "-h",
     "",
     0,
     ReadNothing,
     false,
     OptionId::kNone,
     "",
     {},
     {"print this help", "このヘルプを表示します"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
    {OptionId::kVersion,
     "--version",
     "",
     "",
     0,
     ReadNothing,
     false,
     OptionId::kNone,
     "",
     {},
     {"print the version", "バージョンを表示します"},
     {kNoNeeds, kNoNeeds},
     {kNoExcludes, kNoExcludes}},
};

// The help of each preset, by name.
struct PresetText {
  std::string_view name;
  Bilingual help;
};
// The names have to match the presets that plan::FindPreset knows, as nothing here ties the two
// lists together. For a name without an entry, PresetHelp returns nothing.
constexpr PresetText kPresetHelp[] = {
    {"exact",
     {"the calculator's doubles, the last instalment\nclearing the balance (the default)",
      "電卓の倍精度の計算。最終回で残高を清算 (既定)"}},
    {"yen-floor",
     {"instalment and each interest truncated to the\nyen, as Japanese lenders' schedules do",
      "返済額と毎回の利息の円未満を切り捨て (国内の\n金融機関の返済予定表の方式)"}},
    {"yen-floor-level",
     {"the same, the total quoted as instalment x COUNT",
      "同じく切り捨て、総返済額は返済額 x 回数"}},
    {"yen-ceiling",
     {"instalment rounded up to the yen, each interest\ntruncated",
      "返済額の円未満を切り上げ、毎回の利息は切り捨て"}},
    {"yen-nearest",
     {"instalment and each interest to the nearest yen\n(half up)",
      "返済額と毎回の利息の円未満を四捨五入"}},
    {"cent",
     {"instalment and each interest to the nearest cent",
      "返済額と毎回の利息を 0.01 単位で四捨五入"}},
};

// Reads MODE[:UNIT] of a rounding policy.
std::optional<plan::Rounding> ReadOneRounding(std::string_view text, OptionFault& fault) {
  static constexpr Word<plan::RoundMode> kModes[] = {{"none", plan::RoundMode::kNone},
                                                     {"floor", plan::RoundMode::kFloor},
                                                     {"nearest", plan::RoundMode::kNearest},
                                                     {"ceiling", plan::RoundMode::kCeiling}};
  // Units in hundredths.
  static constexpr Word<int64_t> kUnits[] = {{"0.01", 1}, {"1", 100}, {"100", 10000}};
  const std::size_t colon = text.find(':');
  // Without a colon, substr(0, npos) is the whole text, so "floor" and "floor:100" both give the
  // mode "floor". The mode is checked before the unit, so when both are wrong the fault names the
  // mode.
  const std::optional<plan::RoundMode> mode =
      ReadWord(text.substr(0, colon), kModes, fault, OptionFault::kNotMode);
  if (!mode) {
    return std::nullopt;
  }
  plan::Rounding r;
  r.mode = *mode;
  // Without a unit, r.unit keeps the default of plan::Rounding. A colon with nothing behind it
  // does not count as leaving the unit out: "floor:" is refused as kNotUnit. For "floor:100" the
  // unit becomes 10000 hundredths.
  if (colon != std::string_view::npos) {
    const std::optional<int64_t> unit =
        ReadWord(text.substr(colon + 1), kUnits, fault, OptionFault::kNotUnit);
    if (!unit) {
      return std::nullopt;
    }
    r.unit = *unit;
  }
  return r;
}

}  // namespace

bool ReadRowRef(std::string_view text, Request::RowRef& at, OptionFault& fault,
                OptionFault::Kind empty) {
  // Kept as written, because ResolveRow quotes it when the month turns out not to be a row.
  at.text = text;
  // Digits and then a hyphen: a year-month (a row has none, a negative one
  // only in front).
  const std::size_t hyphen = text.find('-');
  // In "2025-04" the first character that is not a digit is the hyphen at 4, so it is read as a
  // month. "-3" has its hyphen at 0 and goes on to be refused as a negative row. The npos test
  // matters for plain rows: in "120" both searches give npos, and the last comparison alone would
  // take it for a month.
  const bool month_like = hyphen != std::string_view::npos && hyphen > 0 &&
                          text.find_first_not_of("0123456789") == hyphen;
  if (month_like) {
    plan::YearMonthProblem why{};
    at.month = plan::ReadYearMonth(text, why);
    if (!at.month) {
      fault = why == plan::YearMonthProblem::kMonth ? Fault(OptionFault::kNotMonth, text.substr(5))
                                                    : Fault(OptionFault::kNotYearMonth, text);
    }
    return at.month.has_value();
  }
  StrictProblem why = StrictProblem::kEmpty;
  const std::optional<int32_t> row =
      ReadStrictCount(text, why, 1, std::numeric_limits<int32_t>::max());
  if (!row) {
    // Rows count from 1, so the kind "too small" means 0 here. The kinds without a message of
    // their own go to NumberFault, where an empty text becomes the caller's kind, such as
    // kMissingRow from ReadRowPrefix.
    switch (why) {
      case StrictProblem::kTooSmall:
        fault = Fault(OptionFault::kRowZero);
        break;
      case StrictProblem::kNegative:
        fault = Fault(OptionFault::kRowNegative, text);
        break;
      case StrictProblem::kTooLarge:
        fault = Fault(OptionFault::kRowTooLarge, text);
        break;
      default:
        fault = NumberFault(why, text, empty);
        break;
    }
    return false;
  }
  // at.month is not cleared here, and ResolveRow goes by it, so the caller should pass a fresh
  // RowRef, as ReadPrepay and ReadRateFrom do.
  at.row = *row;
  return true;
}

bool ResolveRow(Request::RowRef& at, const Request& request, OptionFault& fault) {
  // A row given as a number is already resolved and passes unchanged, with or without a calendar.
  // It is not compared with the number of rows in the plan.
  if (!at.month) {
    return true;
  }
  if (!request.calendar) {
    fault = Fault(OptionFault::kMonthNotDated, at.text);
    return false;
  }
  // Rows come every 12 / PER-YEAR months. With --start 2025-04 and PER-YEAR 4 they fall in
  // 2025-04, 2025-07 and so on, so 2025-07 is row 2, while 2025-05 has no row and gives
  // kMonthNotRow. The month stays set beside the row, so resolving again with the same calendar
  // gives the same result.
  const std::optional<int32_t> row = request.calendar->RowOf(*at.month);
  if (!row) {
    fault = Fault(OptionFault::kMonthNotRow, at.text);
    return false;
  }
  at.row = *row;
  return true;
}

std::span<const OptionSpec> Options() {
  return kOptions;
}

// The id must be that of an option in the table; kNone, which the rows use for "no option", has no
// row of its own.
const OptionSpec& SpecOf(OptionId id) {
  return internal::RowOf(Options(), &OptionSpec::id, id);
}

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& o : kOptions) {
    // Most rows have an empty short name, so without the emptiness test an empty argument would
    // match the first of them, --json. The whole name must match, dashes included, so a value
    // joined to the name has to be split off first. The pointer refers to the static table and
    // stays valid.
    if (o.name == name || (!o.short_name.empty() && o.short_name == name)) {
      return &o;
    }
  }
  return nullptr;
}

// Tries the text as a preset's name first and then as a list of KEY=VALUE parts. The parts may
// come in any order; instalment and interest are required, and without last= the policy keeps its
// default for the last repayment.
std::optional<plan::RoundingPolicy> ReadRounding(std::string_view text, OptionFault& fault) {
  if (const std::optional<plan::RoundingPolicy> preset = plan::FindPreset(text)) {
    return preset;
  }
  // Neither a preset nor a policy: its values say it all.
  if (text.find('=') == std::string_view::npos) {
    fault = Fault(OptionFault::kForm);
    return std::nullopt;
  }
  plan::RoundingPolicy policy;
  bool installment = false;
  bool interest = false;
  bool last = false;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // A comma at the end leaves the text empty, which would end the loop as if the list were
    // complete, so it is caught here. An empty part in the middle, as in
    // "instalment=floor,,interest=floor", has no key and is refused below as kNotRoundingPart.
    if (comma != std::string_view::npos && text.empty()) {
      fault = Fault(OptionFault::kTrailingComma);
      return std::nullopt;
    }
    const std::size_t equals = part.find('=');
    const std::string_view key = part.substr(0, equals);
    // npos + 1 wraps around to 0 and would give the whole part back as the value, hence the
    // separate case. A part without an equals sign is refused just below, even when it is a known
    // key such as "interest".
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    // The pointer does two jobs: it is the flag that finds a repeated key, and its address tells
    // the later steps which key this part has.
    bool* seen = key == "instalment" ? &installment
                 : key == "interest" ? &interest
                 : key == "last"     ? &last
                                     : nullptr;
    if (seen == nullptr || equals == std::string_view::npos) {
      fault = Fault(OptionFault::kNotRoundingPart, part);
      return std::nullopt;
    }
    // A repeated key is refused, so "interest=floor,interest=none" is a fault and neither value
    // silently wins.
    if (*seen) {
      fault = Fault(OptionFault::kPartTwice, key);
      return std::nullopt;
    }
    *seen = true;
    // last= takes a word of its own, not MODE[:UNIT], so it is finished here, and the continue
    // keeps it away from ReadOneRounding. After that just instalment and interest are left, which
    // is why the assignment at the end of the loop needs no third case.
    if (seen == &last) {
      static constexpr Word<plan::LastRepayment> kLast[] = {
          {"clears", plan::LastRepayment::kClears}, {"level", plan::LastRepayment::kLevel}};
      const std::optional<plan::LastRepayment> how =
          ReadWord(value, kLast, fault, OptionFault::kNotLast);
      if (!how) {
        return std::nullopt;
      }
      policy.last = *how;
      continue;
    }
    const std::optional<plan::Rounding> r = ReadOneRounding(value, fault);
    if (!r) {
      return std::nullopt;
    }
    (seen == &installment ? policy.installment : policy.interest) = *r;
  }
  // Checked after the loop because the order of the parts is free. "instalment=floor,last=level"
  // reads without a fault part by part and is refused here for want of interest.
  if (!installment || !interest) {
    fault = Fault(OptionFault::kMissingParts);
    return std::nullopt;
  }
  return policy;
}

std::optional<Bilingual> PresetHelp(std::string_view name) {
  for (const PresetText& p : kPresetHelp) {
    if (p.name == name) {
      return p.help;
    }
  }
  return std::nullopt;
}

}  // namespace tovel::cli
