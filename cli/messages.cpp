#include "cli/messages.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "arith/field_value.h"

#ifndef TOVEL_VERSION
#error "TOVEL_VERSION must be defined by the build"
#endif

namespace tovel::cli {
namespace {

bool Japanese(Language language) {
  return language == Language::kJapanese;
}

// Replaces every "{key}" in text by value.
std::string Fill(std::string text, std::string_view key, std::string_view value) {
  const std::string mark = "{" + std::string(key) + "}";
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

constexpr std::string_view kHelpEnglish =
    R"(Usage: tovel-calc payment PRINCIPAL RATE PER-YEAR COUNT [--json]
       tovel-calc principal INSTALMENT RATE PER-YEAR COUNT [--json]
       tovel-calc schedule PRINCIPAL RATE PER-YEAR COUNT [options]
       tovel-calc count PRINCIPAL RATE PER-YEAR INSTALMENT [--rounding R]
       tovel-calc rate PRINCIPAL INSTALMENT PER-YEAR COUNT [--rounding R]
       tovel-calc --help | --version

The answers of the Tovel loan calculator, the repayment schedule, and how
many repayments or what rate an instalment means.

  payment    prints the instalment and the total repaid, one per line,
             exactly as the calculator's "返済額計算" writes them
  principal  prints the principal that INSTALMENT repays and the total
             repaid, as "元金計算" writes them
  schedule   prints one row per instalment (number, instalment, interest,
             principal part, balance after it), then the totals
  count      prints how many repayments INSTALMENT takes and the last one
  rate       prints the shortest annual rate at which payment prints
             INSTALMENT, and the instalment printed at that rate

Arguments:
  PRINCIPAL   amount borrowed, yen
  INSTALMENT  amount of each repayment, yen
  RATE        annual interest rate, percent (12 means 12 %)
  PER-YEAR    repayments per year
  COUNT       total number of repayments
Amounts and RATE are numbers such as 30000000, 1.5, -0.25 or 3e8: an
optional sign, digits with at most one decimal point, an optional exponent
(e, E, d or D), and nothing else: no grouping commas, spaces or units.
PER-YEAR and COUNT are whole numbers from 0 to 2147483647 (from 1 for
schedule, count and rate). Negative counts are refused: the calculator's
fields take them, but they describe no loan. An accepted argument means
exactly what it means typed into the calculator's field.

Options:
  --json                   payment, principal: print JSON with the texts
                           and the full-precision values
  --rounding R             schedule, count, rate: how amounts are rounded,
                           a preset or instalment=MODE[:UNIT],
                           interest=MODE[:UNIT][,last=clears|level]
                           (MODE none|floor|nearest|ceiling, UNIT 0.01|1|100)
      exact                the calculator's doubles, the last instalment
                           clearing the balance (the default)
      yen-floor            instalment and each interest truncated to the
                           yen, as Japanese lenders' schedules do
      yen-floor-level      the same, the total quoted as instalment x COUNT
      cent                 instalment and each interest to the nearest cent
  --format table|csv|json  schedule, count, rate: the form of the output
                           (default table; --json is --format json)
  --instalment AMOUNT      schedule: start from this instalment
  --method level|equal-principal
                           schedule: level instalments (default), or equal
                           principal parts with interest on the balance
  --bonus-share PERCENT    schedule: that share of the principal repaid in
                           bonus repayments, twice a year
  --bonus-instalment AMOUNT
                           schedule: the bonus repayment, from which the
                           share is derived
  --bonus-months M1,M2     schedule: the bonus months (default: every sixth
                           repayment), with --first-month M the month of
                           the first repayment
  --prepay ROW:AMOUNT[:shorten|:reduce]
                           schedule: a lump sum with repayment ROW, keeping
                           the instalment (shorten, the default) or the
                           term (reduce); may be repeated
  -h, --help               print this help
  --version                print the version

Amounts are written as the calculator writes them: two decimals, no grouping.
{language}

Exit status: 0 done; 1 the output could not be written; 2 the arguments were
refused or allow no answer (then nothing is written to standard output).
{closed}

The manual page tovel-calc(1) gives the arithmetic of every rounding.
)";

constexpr std::string_view kHelpJapanese =
    R"(使い方: tovel-calc payment PRINCIPAL RATE PER-YEAR COUNT [--json]
        tovel-calc principal INSTALMENT RATE PER-YEAR COUNT [--json]
        tovel-calc schedule PRINCIPAL RATE PER-YEAR COUNT [オプション]
        tovel-calc count PRINCIPAL RATE PER-YEAR INSTALMENT [--rounding R]
        tovel-calc rate PRINCIPAL INSTALMENT PER-YEAR COUNT [--rounding R]
        tovel-calc --help | --version

ローン電卓 Tovel の計算結果、返済予定表、そして返済額から返済回数や
金利を求めた結果を出力します。

  payment    1回あたり返済額と総返済額を、電卓の「返済額計算」が書くとおりに
             1行ずつ出力します
  principal  INSTALMENT で返済できる元金と総返済額を、「元金計算」が書く
             とおりに出力します
  schedule   返済1回ごとに1行 (回、返済額、利息、元金充当額、返済後の残高)
             と、最後に合計を出力します
  count      INSTALMENT で返済し終えるまでの回数と最終回の返済額を出力します
  rate       payment が INSTALMENT を出力する最も短い年利と、その年利での
             返済額を出力します

引数:
  PRINCIPAL   元金 (円)
  INSTALMENT  1回あたり返済額 (円)
  RATE        年利 (%。12 は 12 %)
  PER-YEAR    年間返済回数
  COUNT       総返済回数
金額と RATE は 30000000、1.5、-0.25、3e8 のような数値です: 符号 (任意)、
小数点を1つまで含む数字、指数 (任意。e、E、d、D) だけで書き、桁区切りの
カンマ、空白、単位は使えません。PER-YEAR と COUNT は 0 から 2147483647
までの整数です (schedule、count、rate では 1 から)。負の回数は受け付けません: 電卓の
欄では読めますが、ローンを表さないためです。受け付けた引数は、電卓の欄に
入力したときとまったく同じ値になります。

オプション:
  --json                   payment、principal: 文字列と全精度の値を JSON で
                           出力します
  --rounding R             schedule、count、rate: 金額の丸め方。プリセット名か
                           instalment=MODE[:UNIT],
                           interest=MODE[:UNIT][,last=clears|level]
                           (MODE は none|floor|nearest|ceiling、
                           UNIT は 0.01|1|100)
      exact                電卓の倍精度の計算。最終回で残高を清算 (既定)
      yen-floor            返済額と毎回の利息の円未満を切り捨て (国内の
                           金融機関の返済予定表の方式)
      yen-floor-level      同じく切り捨て、総返済額は返済額 x 回数
      cent                 返済額と毎回の利息を 0.01 単位で四捨五入
  --format table|csv|json  schedule、count、rate: 出力形式 (既定は table。
                           --json は --format json と同じ)
  --instalment AMOUNT      schedule: この返済額から始めます
  --method level|equal-principal
                           schedule: 元利均等返済 (既定) か元金均等返済
  --bonus-share PERCENT    schedule: 元金のこの割合を年2回のボーナス返済で
                           返済します
  --bonus-instalment AMOUNT
                           schedule: ボーナス返済額。割合はここから求めます
  --bonus-months M1,M2     schedule: ボーナス返済の月 (既定は6回ごと)。
                           --first-month M で初回返済の月を指定します
  --prepay ROW:AMOUNT[:shorten|:reduce]
                           schedule: ROW 回目の返済と一緒に繰上返済します。
                           返済額を変えずに期間を短縮 (shorten、既定) か、
                           期間を変えずに返済額を軽減 (reduce)。複数指定可
  -h, --help               このヘルプを表示します
  --version                バージョンを表示します

金額は電卓と同じく、小数2桁、桁区切りなしで書きます。
{language}

終了ステータス: 0 成功、1 出力を書き込めなかった、2 引数の誤り、または
答えのない引数 (このとき標準出力には何も書きません)。
{closed}

各丸め方式の計算方法はマニュアルページ tovel-calc(1) にあります。
)";

#ifdef _WIN32
constexpr std::string_view kLanguageEnglish =
    "Messages are in Japanese when the Windows display language is Japanese,\n"
    "in English otherwise. A console shows them as they are; redirected output\n"
    "is UTF-8.";
constexpr std::string_view kLanguageJapanese =
    "Windows の表示言語が日本語ならメッセージは日本語、それ以外は英語です。\n"
    "コンソールにはそのまま表示し、リダイレクトした出力は UTF-8 です。";
constexpr std::string_view kClosedEnglish =
    "When the reader of the output goes away, the program stops at once and\n"
    "silently, with status 141.";
constexpr std::string_view kClosedJapanese =
    "出力の読み手がいなくなると、何も表示せずにただちにステータス 141 で止まります。";
#else
constexpr std::string_view kLanguageEnglish =
    "Messages are in Japanese when LC_ALL, LC_MESSAGES or LANG (the first that\n"
    "is set) names a Japanese locale, in English otherwise; output is UTF-8.";
constexpr std::string_view kLanguageJapanese =
    "LC_ALL、LC_MESSAGES、LANG のうち最初に設定されているものが日本語の\n"
    "ロケールならメッセージは日本語、それ以外は英語です。出力は UTF-8 です。";
constexpr std::string_view kClosedEnglish =
    "When the reader of the output goes away (| head), the program stops at once\n"
    "and silently: by SIGPIPE, or with status 141 where that signal is ignored.";
constexpr std::string_view kClosedJapanese =
    "出力の読み手がいなくなると (| head など)、何も表示せずにただちに止まります\n"
    "(SIGPIPE による。このシグナルが無視されているときはステータス 141 で)。";
#endif

// Names of the positional arguments as help and messages show them.
std::string ArgName(Language language, Command command, Arg arg) {
  const bool ja = Japanese(language);
  switch (arg) {
    case Arg::kAmount:
      if (command == Command::kPrincipal) {
        return ja ? "1回あたり返済額 (INSTALMENT)" : "INSTALMENT";
      }
      return ja ? "元金 (PRINCIPAL)" : "PRINCIPAL";
    case Arg::kRate:
      return ja ? "年利 (RATE)" : "RATE";
    case Arg::kPerYear:
      return ja ? "年間返済回数 (PER-YEAR)" : "PER-YEAR";
    case Arg::kCount:
      return ja ? "総返済回数 (COUNT)" : "COUNT";
    case Arg::kInstallment:
      return ja ? "1回あたり返済額 (INSTALMENT)" : "INSTALMENT";
  }
  return {};
}

// What an argument must look like.
std::string Expected(Language language, Command command, Arg arg) {
  const bool ja = Japanese(language);
  if (arg == Arg::kAmount || arg == Arg::kRate || arg == Arg::kInstallment) {
    return ja ? "30000000、1.5、3e8 のような数値 (数字と小数点1つまで、符号と指数は"
                "任意。桁区切りのカンマ、空白、単位は使えません)"
              : "a number such as 30000000, 1.5 or 3e8 (digits with at most one "
                "decimal point, an optional sign and exponent; no grouping commas, "
                "spaces or units)";
  }
  const char* from = command == Command::kPayment || command == Command::kPrincipal ? "0" : "1";
  return Fill(ja ? "{from} から 2147483647 までの整数" : "a whole number from {from} to 2147483647",
              "from", from);
}

std::string CommandName(Command command) {
  switch (command) {
    case Command::kPayment:
      return "payment";
    case Command::kPrincipal:
      return "principal";
    case Command::kSchedule:
      return "schedule";
    case Command::kCount:
      return "count";
    case Command::kRate:
      return "rate";
  }
  return {};
}

std::string OptionValues(Language language, std::string_view option) {
  const bool ja = Japanese(language);
  struct Values {
    std::string_view option;
    const char* english;
    const char* japanese;
  };
  static constexpr Values kValues[] = {
      {"--rounding",
       "exact, yen-floor, yen-floor-level, cent or "
       "instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]",
       "exact、yen-floor、yen-floor-level、cent、または "
       "instalment=MODE[:UNIT],interest=MODE[:UNIT][,last=clears|level]"},
      {"--format", "table, csv or json", "table、csv、json のいずれか"},
      {"--method", "level or equal-principal", "level または equal-principal"},
      {"--instalment", "an amount of 0 or more", "0 以上の金額"},
      {"--bonus-share", "a percentage above 0, at most 100", "0 より大きく 100 以下の割合 (%)"},
      {"--bonus-instalment", "an amount above 0", "0 より大きい金額"},
      {"--bonus-months", "two different months, such as 6,12", "6,12 のような異なる2つの月"},
      {"--first-month", "a month from 1 to 12", "1 から 12 までの月"},
      {"--prepay", "ROW:AMOUNT[:shorten|:reduce], such as 120:1000000",
       "120:1000000 のような ROW:AMOUNT[:shorten|:reduce]"},
  };
  for (const Values& v : kValues) {
    if (v.option == option) {
      return ja ? v.japanese : v.english;
    }
  }
  return {};
}

// Messages for refused command lines, with the placeholders {arg} (the
// argument's name), {expected} (what it must look like), {text} (what was
// given), {option}, {values} (the option's values) and {command}.
struct UsageMessageText {
  UsageError::Kind kind;
  const char* english;
  const char* japanese;
};
constexpr UsageMessageText kUsageMessages[] = {
    {UsageError::kMissingCommand,
     "missing command: expected payment, principal, schedule, count or rate",
     "コマンドがありません: payment、principal、schedule、count、rate のいずれかを指定して"
     "ください"},
    {UsageError::kUnknownCommand,
     "unknown command \"{text}\": expected payment, principal, schedule, count or rate",
     "「{text}」というコマンドはありません: payment、principal、schedule、count、rate の"
     "いずれかを指定してください"},
    {UsageError::kUnknownOption, "unknown option \"{text}\"",
     "「{text}」というオプションはありません"},
    {UsageError::kOptionNotForCommand, "option {option} does not apply to the {command} command",
     "オプション {option} は {command} コマンドでは使えません"},
    {UsageError::kConflictingOptions, "options {option} and {other} cannot be used together",
     "オプション {option} と {other} は一緒に使えません"},
    {UsageError::kOptionNeedsOther, "option {option} needs {other} as well",
     "オプション {option} には {other} も必要です"},
    {UsageError::kVersionNotAlone, "option --version takes no other arguments",
     "オプション --version にはほかの引数を付けられません"},
    {UsageError::kOptionNeedsValue, "option {option} needs a value: {values}",
     "オプション {option} には値が必要です: {values}"},
    {UsageError::kBadOptionValue, "option {option}: \"{text}\" is not allowed: expected {values}",
     "オプション {option}: 「{text}」は使えません: {values}を指定してください"},
    {UsageError::kMissingArgument, "missing {arg}: expected {expected}",
     "{arg} がありません: {expected}を指定してください"},
    {UsageError::kExtraArgument, "unexpected argument \"{text}\": {command} takes four arguments",
     "余分な引数「{text}」があります: {command} の引数は4つです"},
    {UsageError::kNotNumber, "{arg}: \"{text}\" is not a number: expected {expected}",
     "{arg}: 「{text}」は数値ではありません: {expected}を指定してください"},
    {UsageError::kTooLong,
     "{arg}: the argument is longer than 1023 bytes, more than the calculator's field holds",
     "{arg}: 引数が 1023 バイトを超えていて、電卓の欄に入りきりません"},
    {UsageError::kNotWholeNumber, "{arg}: \"{text}\" is not a whole number: expected {expected}",
     "{arg}: 「{text}」は整数ではありません: {expected}を指定してください"},
    {UsageError::kNegative, "{arg}: \"{text}\" is negative: expected {expected}",
     "{arg}: 「{text}」は負の数です: {expected}を指定してください"},
    {UsageError::kTooLarge, "{arg}: \"{text}\" is too large: expected {expected}",
     "{arg}: 「{text}」は大きすぎます: {expected}を指定してください"},
    {UsageError::kTooSmall, "{arg}: \"{text}\" is too small for {purpose}: expected {expected}",
     "{arg}: {purpose}には「{text}」は小さすぎます: {expected}を指定してください"},
};

// The message of a refused command line, without the program name.
std::string UsageMessage(Language language, const UsageError& e) {
  const bool ja = Japanese(language);
  if (e.kind == UsageError::kBadOptionValue && e.option == "--json") {
    return ja ? "オプション --json には値を付けられません" : "option --json takes no value";
  }
  std::string text;
  for (const UsageMessageText& m : kUsageMessages) {
    if (m.kind == e.kind) {
      text = ja ? m.japanese : m.english;
    }
  }
  text = Fill(text, "arg", ArgName(language, e.command, e.arg));
  text = Fill(text, "expected", Expected(language, e.command, e.arg));
  text = Fill(text, "option", e.option);
  text = Fill(text, "values", OptionValues(language, e.option));
  text = Fill(text, "other", e.other);
  const char* purpose = e.command == Command::kCount  ? (ja ? "返済回数の計算" : "a count")
                        : e.command == Command::kRate ? (ja ? "金利の計算" : "a rate")
                                                      : (ja ? "返済予定表" : "a schedule");
  text = Fill(text, "purpose", purpose);
  text = Fill(text, "command", CommandName(e.command));
  return Fill(text, "text", Quoted(e.text));  // last: the user's text may hold "{...}"
}

// Whether bytes at text[i..] start a well-formed UTF-8 sequence of n bytes.
bool IsUtf8Sequence(std::string_view text, std::size_t i, std::size_t n) {
  if (i + n > text.size()) {
    return false;
  }
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) {
      return false;
    }
  }
  const unsigned char lead = byte(0);
  const unsigned char second = n > 1 ? byte(1) : 0;
  switch (n) {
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

std::size_t Utf8Length(unsigned char lead) {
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

// Texts echoed in messages are cut after this many bytes.
constexpr std::size_t kQuotedLimit = 80;

}  // namespace

std::string HelpText(Language language) {
  const bool ja = Japanese(language);
  std::string text(ja ? kHelpJapanese : kHelpEnglish);
  text = Fill(text, "language", ja ? kLanguageJapanese : kLanguageEnglish);
  return Fill(text, "closed", ja ? kClosedJapanese : kClosedEnglish);
}

std::string VersionText() {
  return "tovel-calc (Tovel) " TOVEL_VERSION "\n";
}

std::string UsageErrorText(Language language, const UsageError& error) {
  return "tovel-calc: " + UsageMessage(language, error) + "\n" +
         (Japanese(language) ? "詳しくは 'tovel-calc --help' を参照してください。\n"
                             : "Try 'tovel-calc --help' for more information.\n");
}

std::string NotFiniteText(Language language, std::string_view installment_text) {
  return Fill(Japanese(language)
                  ? "tovel-calc: 返済予定表を作れません: この条件の1回あたり返済額は {text} で、"
                    "有限の金額ではありません\n"
                  : "tovel-calc: no schedule: the instalment for these arguments is {text}, "
                    "not a finite amount\n",
              "text", installment_text);
}

std::string PlanProblemText(Language language, plan::PlanProblem problem,
                            const PlanContext& context) {
  const bool ja = Japanese(language);
  const bool cents = context.minor == 1;
  std::string text;
  switch (problem) {
    case plan::PlanProblem::kPrincipalNotWhole:
      text = cents ? (ja ? "元金 (PRINCIPAL): --rounding {name} には 0 から 90071992547409.92 "
                           "までの 0.01 単位の金額が必要です"
                         : "PRINCIPAL: --rounding {name} needs a whole number of hundredths "
                           "from 0 to 90071992547409.92")
                   : (ja ? "元金 (PRINCIPAL): --rounding {name} には 0 から 9007199254740992 "
                           "(2^53) までの円単位の整数が必要です"
                         : "PRINCIPAL: --rounding {name} needs a whole number of yen from 0 to "
                           "9007199254740992 (2^53)");
      break;
    case plan::PlanProblem::kRateNegative:
      text = ja ? "年利 (RATE): --rounding {name} には 0 以上の年利が必要です"
                : "RATE: --rounding {name} needs a rate of 0 or more";
      break;
    case plan::PlanProblem::kRateTooPrecise:
      text = cents ? (ja ? "年利 (RATE): 大きすぎるか桁数が多すぎるため、--rounding {name} の"
                           "利息を正確に計算できません"
                         : "RATE: too large or too many digits to compute --rounding {name} "
                           "interest exactly")
                   : (ja ? "年利 (RATE): 大きすぎるか桁数が多すぎるため、--rounding {name} の"
                           "利息を円単位で正確に計算できません"
                         : "RATE: too large or too many digits to compute --rounding {name} "
                           "interest exactly in yen");
      break;
    case plan::PlanProblem::kNotFinite:
      text = ja ? "返済予定表を作れません: この条件の1回あたり返済額は有限の金額ではありません"
                : "no schedule: the instalment for these arguments is not a finite amount";
      break;
    case plan::PlanProblem::kInterestNotCovered:
      if (context.stated) {
        text = ja ? "{name} の返済予定表を作れません: 指定した返済額が初回の利息に届かず、"
                    "残高が増えていきます"
                  : "no {name} schedule: the instalment given does not cover the first "
                    "period's interest, so the balance would grow";
      } else if (context.rounding == "yen-floor") {
        text = ja ? "yen-floor の返済予定表を作れません: 円未満を切り捨てた返済額が初回の"
                    "利息に届かず、残高が増えていきます"
                  : "no yen-floor schedule: the instalment truncated to the yen does not "
                    "cover the first period's interest, so the balance would grow";
      } else {
        text = ja ? "{name} の返済予定表を作れません: 丸めた返済額が初回の利息に届かず、"
                    "残高が増えていきます"
                  : "no {name} schedule: the rounded instalment does not cover the first "
                    "period's interest, so the balance would grow";
      }
      break;
    case plan::PlanProblem::kTooLarge:
      text = cents ? (ja ? "{name} の返済予定表を作れません: 金額が 90071992547409.92 を"
                           "超え、正確に扱えません"
                         : "no {name} schedule: its amounts would exceed 90071992547409.92, "
                           "the most that is kept exactly in hundredths")
                   : (ja ? "{name} の返済予定表を作れません: 金額が 9007199254740992 円 "
                           "(2^53) を超え、正確に扱えません"
                         : "no {name} schedule: its amounts would exceed 9007199254740992 yen "
                           "(2^53), the most that is kept exactly");
      break;
    case plan::PlanProblem::kInstallmentNotValid:
      text = ja ? "オプション --instalment: 0 以上の有限の金額が必要です"
                : "option --instalment: needs a finite amount of 0 or more";
      break;
    case plan::PlanProblem::kBonusNeedsMonthly:
      text = ja ? "ボーナス返済には毎月の返済 (PER-YEAR 12) が必要です"
                : "bonus repayments need monthly repayments (PER-YEAR 12)";
      break;
    case plan::PlanProblem::kBonusTooLarge:
      text = ja ? "ボーナス返済分が元金を超えます" : "the bonus part would exceed the principal";
      break;
    case plan::PlanProblem::kBonusWithPrepayment:
      text = ja ? "ボーナス返済と繰上返済は一緒に使えません"
                : "bonus repayments and prepayments cannot be used together";
      break;
    case plan::PlanProblem::kNeedsRoundedInterest:
      text = ja ? "ボーナス返済と繰上返済には利息を丸める方式 (--rounding yen-floor など) が"
                  "必要です"
                : "bonus repayments and prepayments need a rounding of the interest, such as "
                  "--rounding yen-floor";
      break;
    // The plan's newer refusals, named by the core until their texts join
    // the shared table; the command line refuses the values of the last
    // three itself.
    case plan::PlanProblem::kInstallmentNotRounded:
    case plan::PlanProblem::kBonusNoRows:
    case plan::PlanProblem::kBonusNone:
    case plan::PlanProblem::kPrepaymentAfterEnd:
    case plan::PlanProblem::kPrepaymentBelowUnit:
    case plan::PlanProblem::kInstallmentWithEqualPrincipal:
    case plan::PlanProblem::kBonusNotValid:
    case plan::PlanProblem::kPrepaymentNotValid:
      text = plan::ProblemName(problem);
      break;
  }
  return "tovel-calc: " + Fill(text, "name", context.rounding) + "\n";
}

std::string CountProblemText(Language language, plan::CountProblem problem,
                             std::string_view first_interest) {
  const bool ja = Japanese(language);
  std::string text;
  switch (problem) {
    case plan::CountProblem::kNeverRepaid:
      text = ja ? "返済回数がありません: 返済額が初回の利息 {interest} を超えず、元金が減りません"
                : "no count: the instalment does not exceed the first period's interest "
                  "({interest}), so it never repays the principal";
      break;
    case plan::CountProblem::kTooMany:
      text = ja ? "返済回数がありません: 2147483646 回を超えます"
                : "no count: it would take more than 2147483646 repayments";
      break;
    case plan::CountProblem::kNone:
    case plan::CountProblem::kPlan:
      break;
  }
  return "tovel-calc: " + Fill(text, "interest", first_interest) + "\n";
}

std::string RateProblemText(Language language, plan::RateProblem problem,
                            std::string_view zero_rate_installment) {
  const bool ja = Japanese(language);
  std::string text;
  switch (problem) {
    case plan::RateProblem::kBelowZeroRate:
      text = ja ? "金利がありません: 返済額が金利 0 のときの返済額 {zero} (元金 / 回数) より"
                  "小さく、0 以上の金利では返済額になりません"
                : "no rate: the instalment is below {zero}, the instalment at rate 0 "
                  "(PRINCIPAL / COUNT), so no rate of 0 or more gives it";
      break;
    case plan::RateProblem::kTooHigh:
      text = ja ? "金利がありません: 有限の金利ではこの返済額になりません"
                : "no rate: no finite rate gives an instalment this large";
      break;
    case plan::RateProblem::kNotFinite:
      text = ja ? "金利がありません: 元金と返済額は有限の金額でなければなりません"
                : "no rate: the principal and the instalment must be finite amounts";
      break;
    case plan::RateProblem::kTooLarge:
      text = ja ? "金利がありません: 1e15 を超える返済額の金利は求めません"
                : "no rate: instalments above 1e15 are not answered";
      break;
    case plan::RateProblem::kNone:
      break;
  }
  return "tovel-calc: " + Fill(text, "zero", zero_rate_installment) + "\n";
}

std::string InexactRateText(Language language, std::string_view given, std::string_view printed) {
  return Fill(Fill(Japanese(language)
                       ? "tovel-calc: 返済額がちょうど {given} になる金利はありません: この金利"
                         "では {printed} です (これより上で最も近い返済額)\n"
                       : "tovel-calc: no rate gives exactly {given}; at this rate the "
                         "instalment is {printed}, the nearest above it\n",
                   "given", given),
              "printed", printed);
}

std::string ScheduleNoteText(Language language, const plan::ScheduleTotals& totals,
                             const ScheduleNotes& notes) {
  const bool ja = Japanese(language);
  std::string text;
  if (totals.rows < notes.count) {
    text += Fill(Fill(ja ? "{count} 回のところ、{rows} 回目で返済が終わります。\n"
                         : "The schedule ends with row {rows} of {count}.\n",
                      "rows", std::to_string(totals.rows)),
                 "count", std::to_string(notes.count));
  }
  if (notes.never_repays) {
    text += ja ? "返済額が利息を超えないため元金が減らず、最終回で元金をすべて返済します。\n"
               : "The instalment does not exceed the interest: the principal is repaid only "
                 "by the last row.\n";
  }
  if (totals.last_balance != 0) {
    text +=
        Fill(ja ? "最終回の後の残高: {amount}\n" : "Balance left after the last row: {amount}\n",
             "amount", FormatAmount(totals.last_balance));
  }
  if (notes.prepayments) {
    text +=
        Fill(ja ? "繰上返済で減った利息: {amount}\n" : "Interest saved by prepayments: {amount}\n",
             "amount", FormatAmount(totals.interest_saved));
  }
  return text;
}

std::string WriteErrorText(Language language, std::string_view reason) {
  return Fill(Japanese(language) ? "tovel-calc: 出力を書き込めません: {reason}\n"
                                 : "tovel-calc: cannot write the output: {reason}\n",
              "reason", reason);
}

const TableHeadings& Headings(Language language) {
  static const TableHeadings kEnglish{"No.",     "Instalment", "Interest", "Principal",
                                      "Balance", "Total",      "Bonus",    "Prepaid"};
  static const TableHeadings kJapanese{"回",   "返済額", "利息",     "元金",
                                       "残高", "合計",   "ボーナス", "繰上返済"};
  return Japanese(language) ? kJapanese : kEnglish;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = std::max<std::size_t>(Utf8Length(lead), 1);
    // Three- and four-byte characters from U+1100 on are wide in the texts
    // this program writes (kana, kanji, full-width forms).
    width += n >= 3 ? 2 : 1;
    i += n;
  }
  return width;
}

std::string Quoted(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < kQuotedLimit) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8Length(c);
    if (c >= 0x20 && c != 0x7F && n > 0 && IsUtf8Sequence(text, i, n)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    }
  }
  if (i < text.size()) {
    out += "...";
  }
  return out;
}

}  // namespace tovel::cli
