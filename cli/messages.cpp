#include "cli/messages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "arith/field_value.h"
#include "cli/options.h"
#include "cli/utf8.h"
#include "texts/plan_texts.h"

#ifndef TOVEL_VERSION
#error "TOVEL_VERSION must be defined by the build"
#endif

namespace tovel::cli {
namespace {

using texts::Fill;

bool Japanese(Language language) {
  return language == Language::kJapanese;
}

// The help's columns: option and argument descriptions start at column 27,
// and no line is wider than 79.
constexpr std::size_t kDescriptionColumn = 27;
constexpr std::size_t kHelpWidth = 79;

constexpr std::string_view kHelpEnglish =
    R"({synopsis}

The answers of the Tovel loan calculator, the repayment schedule, how
many repayments or what rate an instalment means, and how much can be
borrowed on an income.

{commands}
Arguments:
{arguments}Amounts and RATE are numbers such as 30000000, 1.5, -0.25 or 3e8: an
optional sign, digits with at most one decimal point, an optional exponent
(e, E, d or D), and nothing else: no grouping commas, spaces or units.
PER-YEAR and COUNT are whole numbers from 0 to 2147483647 (from 1 for
schedule, count, rate and borrow). Negative counts are refused: the
calculator's fields take them, but they describe no loan. An argument is at
most 1023 bytes long, as much as a field holds, and an accepted argument
means exactly what it means typed into the calculator's field (INCOME, the
ratio and other repayments of borrow are taken at their exact decimal value).

Options:
{options}
Options may stand before or after the command. Each but --prepay and
--rate-from is given at most once, or again with the same value (--json is
--format json).

Amounts are written as the calculator writes them: two decimals, no grouping.
{language}

Exit status: 0 done; 1 the output could not be written; 2 the arguments were
refused or allow no answer (then nothing is written to standard output).
{closed}

The manual page tovel-calc(1) gives the arithmetic of every rounding.
)";

constexpr std::string_view kHelpJapanese =
    R"({synopsis}

ローン電卓 Tovel の計算結果、返済予定表、返済額から返済回数や金利を
求めた結果、そして年収から借入可能額を求めた結果を出力します。

{commands}
引数:
{arguments}金額と RATE は 30000000、1.5、-0.25、3e8 のような数値です: 符号 (任意)、
小数点を1つまで含む数字、指数 (任意。e、E、d、D) だけで書き、桁区切りの
カンマ、空白、単位は使えません。PER-YEAR と COUNT は 0 から 2147483647
までの整数です (schedule、count、rate、borrow では 1 から)。
負の回数は受け付けません: 電卓の欄では読めますが、ローンを表さないため
です。引数は電卓の欄に入る 1023 バイトまでで、受け付けた引数は、電卓の
欄に入力したときとまったく同じ値になります (borrow の INCOME、返済負担率、
ほかの借入の返済額は、書かれた10進数の正確な値で計算します)。

オプション:
{options}
オプションはコマンドの前にも後にも置けます。--prepay と --rate-from 以外は
1回だけ (同じ値なら2回目も可。--json は --format json と同じです)。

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

std::string Join(const std::vector<std::string_view>& items, std::string_view separator) {
  std::string text;
  for (const std::string_view item : items) {
    if (!text.empty()) {
      text += separator;
    }
    text += item;
  }
  return text;
}

// Separate words in a list: "a, b" in English, "a、b" in Japanese.
std::string_view Comma(Language language) {
  return Japanese(language) ? "、" : ", ";
}

// The names of the commands, as a message lists them: "a, b or c" in
// English, "a、b、c" in Japanese.
std::string CommandList(Language language) {
  std::vector<std::string_view> names;
  for (const CommandSpec& c : Commands()) {
    names.push_back(c.name);
  }
  if (Japanese(language)) {
    return Join(names, Comma(language));
  }
  const std::string_view last = names.back();
  names.pop_back();
  return Join(names, Comma(language)) + " or " + std::string(last);
}

// Lines after the first, indented to `column`.
std::string Indented(std::string_view lines, std::size_t column) {
  std::string text;
  for (const char c : lines) {
    text += c;
    if (c == '\n') {
      text.append(column, ' ');
    }
  }
  return text;
}

// "  name" padded to the column, then the description's lines.
std::string Entry(std::string_view name, std::size_t indent, std::string_view description,
                  std::size_t column = kDescriptionColumn) {
  std::string text(indent, ' ');
  text += name;
  const std::size_t used = indent + DisplayWidth(name);
  if (used + 2 > column) {
    text += '\n';
    text.append(column, ' ');
  } else {
    text.append(column - used, ' ');
  }
  return text + Indented(description, column) + "\n";
}

// One line per command, the options that apply listed where there are few
// of them, a line that would be too wide continued under the command.
std::string Synopsis(Language language) {
  const std::string_view usage = Japanese(language) ? "使い方: " : "Usage: ";
  const std::size_t indent = DisplayWidth(usage);
  const std::size_t continued = indent + std::string_view("tovel-calc ").size();
  std::string text;
  const auto line = [&](const std::vector<std::string>& words) {
    text += text.empty() ? std::string(usage) : std::string(indent, ' ');
    std::size_t width = indent;
    for (std::size_t k = 0; k < words.size(); ++k) {
      const std::size_t w = DisplayWidth(words[k]);
      if (k > 0 && width + 1 + w > kHelpWidth) {
        text += "\n" + std::string(continued, ' ');
        width = continued;
      } else if (k > 0) {
        text += ' ';
        ++width;
      }
      text += words[k];
      width += w;
    }
    text += '\n';
  };
  for (const CommandSpec& c : Commands()) {
    std::vector<std::string> words = {"tovel-calc", std::string(c.name)};
    // COUNT, where --years may stand in its place, is shown with it.
    const OptionSpec& years = SpecOf(OptionId::kYears);
    const bool term = Contains(years.commands, c.command);
    for (const CommandSpec::Positional& p : c.args) {
      words.emplace_back(SpecOf(p.arg).name);
      if (term && p.arg == Arg::kCount) {
        words.back() = "{" + words.back() + "|" + std::string(years.name) + " " +
                       std::string(years.value_name) + "}";
      }
    }
    std::vector<std::string> options;
    for (const OptionSpec& o : Options()) {
      // --json is listed only where --format is not, --years with COUNT.
      const bool shown_otherwise =
          (o.same_as != OptionId::kNone && Contains(SpecOf(o.same_as).commands, c.command)) ||
          o.id == OptionId::kYears;
      if (Contains(o.commands, c.command) && !shown_otherwise) {
        options.push_back("[" + std::string(o.name) +
                          (o.value_name.empty() ? "" : " " + std::string(o.value_name)) + "]");
      }
    }
    if (options.size() > 3) {
      options = {Japanese(language) ? "[オプション]" : "[options]"};
    }
    words.insert(words.end(), options.begin(), options.end());
    line(words);
  }
  line({"tovel-calc", "--help", "|", "--version"});
  text.pop_back();
  return text;
}

std::string CommandsHelp(Language language) {
  std::string text;
  for (const CommandSpec& c : Commands()) {
    text += Entry(c.name, 2, c.help.In(language), 13);
  }
  return text;
}

std::string ArgumentsHelp(Language language) {
  std::string text;
  for (const Arg arg :
       {Arg::kPrincipal, Arg::kInstallment, Arg::kIncome, Arg::kRate, Arg::kPerYear, Arg::kCount}) {
    text += Entry(SpecOf(arg).name, 2, SpecOf(arg).help.In(language), 14);
  }
  return text;
}

// The commands an option applies to, as its help's first words; nothing
// for one that applies to all, or to none.
std::string AppliesTo(Language language, CommandSet commands) {
  std::vector<std::string_view> names;
  for (const CommandSpec& c : Commands()) {
    if (Contains(commands, c.command)) {
      names.push_back(c.name);
    }
  }
  if (names.empty() || names.size() == Commands().size()) {
    return {};
  }
  return Join(names, Comma(language)) + ": ";
}

std::string OptionsHelp(Language language) {
  std::string text;
  for (const OptionSpec& o : Options()) {
    std::string usage = o.short_name.empty() ? std::string() : std::string(o.short_name) + ", ";
    usage += o.name;
    if (!o.value_name.empty()) {
      usage += " " + std::string(o.value_name);
    }
    text += Entry(usage, 2, AppliesTo(language, o.commands) + std::string(o.help.In(language)));
    if (o.id == OptionId::kRounding) {
      for (const plan::Preset& p : plan::Presets()) {
        const std::optional<Bilingual> help = PresetHelp(p.name);
        text += Entry(p.name, 6, help ? help->In(language) : p.description);
      }
    }
  }
  return text;
}

// What an argument must look like.
std::string Expected(Language language, Command command, Arg arg) {
  const bool ja = Japanese(language);
  if (SpecOf(arg).decimal) {
    return ja ? "30000000、1.5、3e8 のような数値 (数字と小数点1つまで、符号と指数は"
                "任意。桁区切りのカンマ、空白、単位は使えません)"
              : "a number such as 30000000, 1.5 or 3e8 (digits with at most one "
                "decimal point, an optional sign and exponent; no grouping commas, "
                "spaces or units)";
  }
  const std::string from = std::to_string(SpecOf(command).least_count);
  return Fill(ja ? "{from} から 2147483647 までの整数" : "a whole number from {from} to 2147483647",
              {{"from", from}});
}

std::string ArgName(Language language, Arg arg) {
  return std::string(Japanese(language) ? SpecOf(arg).japanese_name : SpecOf(arg).name);
}

// What an option's value may be; the rounding presets named from the
// plan's own list.
std::string OptionValues(Language language, std::string_view option) {
  const OptionSpec* spec = FindOption(option);
  if (spec == nullptr) {
    return {};
  }
  std::vector<std::string_view> presets;
  for (const plan::Preset& p : plan::Presets()) {
    presets.push_back(p.name);
  }
  return Fill(spec->values.In(language), {{"presets", Join(presets, Comma(language))}});
}

struct KindText {
  int kind;
  std::string_view english;
  std::string_view japanese;
  std::string_view In(Language language) const { return Japanese(language) ? japanese : english; }
};

// Messages for refused command lines, by UsageError::Kind. A refused
// positional argument has its own by the strict readers' reason.
constexpr KindText kUsageMessages[] = {
    {UsageError::kMissingCommand, "missing command: expected {commands}",
     "コマンドがありません: {commands} のいずれかを指定してください"},
    {UsageError::kUnknownCommand, "unknown command \"{text}\": expected {commands}",
     "「{text}」というコマンドはありません: {commands} のいずれかを指定してください"},
    {UsageError::kSecondCommand,
     "a second command \"{text}\": the command is {command}, which takes four arguments",
     "2つ目のコマンド「{text}」があります: コマンドは {command} で、その引数は4つです"},
    {UsageError::kUnknownOption, "unknown option \"{text}\"",
     "「{text}」というオプションはありません"},
    {UsageError::kOptionNotForCommand, "option {option} does not apply to the {command} command",
     "オプション {option} は {command} コマンドでは使えません"},
    {UsageError::kOptionNeedsValue, "option {option} needs a value: {values}",
     "オプション {option} には値が必要です: {values}"},
    {UsageError::kOptionTakesNoValue, "option {option} takes no value",
     "オプション {option} には値を付けられません"},
    {UsageError::kBadOptionValue, "option {option}: \"{text}\" is not allowed: expected {values}",
     "オプション {option}: 「{text}」は使えません: {values}を指定してください"},
    {UsageError::kOptionGivenTwice,
     "option {option} is given twice, as \"{text}\" and as \"{other_text}\": give it once",
     "オプション {option} が「{text}」と「{other_text}」の2回指定されています: 1回だけ指定して"
     "ください"},
    {UsageError::kContradictingOptions,
     "options {option} and {other} \"{other_text}\" contradict each other: {option} is {other} "
     "{same}",
     "オプション {option} と {other}「{other_text}」は矛盾します: {option} は {other} {same} "
     "と同じです"},
    {UsageError::kConflictingOptions, "options {option} and {other} cannot be used together",
     "オプション {option} と {other} は一緒に使えません"},
    {UsageError::kOptionNeedsOther, "option {option} needs {other} as well",
     "オプション {option} には {other} も必要です"},
    {UsageError::kVersionNotAlone, "option --version takes no other arguments",
     "オプション --version にはほかの引数を付けられません"},
    {UsageError::kMissingArgument, "missing {arg}: expected {expected}",
     "{arg} がありません: {expected}を指定してください"},
    {UsageError::kExtraArgument, "unexpected argument \"{text}\": {command} takes four arguments",
     "余分な引数「{text}」があります: {command} の引数は4つです"},
    {UsageError::kCountAndYears,
     "COUNT {text} and option {option} both give the number of repayments: give one of them "
     "(with {option}, {command} takes three arguments)",
     "総返済回数 (COUNT)「{text}」とオプション {option} の両方で返済回数を指定しています: "
     "どちらか一方にしてください ({option} を使うと {command} の引数は3つです)"},
};

constexpr KindText kBadOptionValueWithReason = {
    UsageError::kBadOptionValue,
    "option {option}: \"{text}\" is not allowed: {why}; expected {values}",
    "オプション {option}: 「{text}」は使えません: {why}。{values}を指定してください"};

constexpr KindText kNeedsOneOf = {
    UsageError::kOptionNeedsOther, "option {option} needs {other} or {alternative} as well",
    "オプション {option} には {other} または {alternative} も必要です"};

constexpr KindText kArgumentMessages[] = {
    {static_cast<int>(StrictProblem::kNotNumber),
     "{arg}: \"{text}\" is not a number: expected {expected}",
     "{arg}: 「{text}」は数値ではありません: {expected}を指定してください"},
    {static_cast<int>(StrictProblem::kTooLong),
     "{arg}: the argument is longer than 1023 bytes, more than the calculator's field holds",
     "{arg}: 引数が 1023 バイトを超えていて、電卓の欄に入りきりません"},
    {static_cast<int>(StrictProblem::kNotWholeNumber),
     "{arg}: \"{text}\" is not a whole number: expected {expected}",
     "{arg}: 「{text}」は整数ではありません: {expected}を指定してください"},
    {static_cast<int>(StrictProblem::kNegative),
     "{arg}: \"{text}\" is negative: expected {expected}",
     "{arg}: 「{text}」は負の数です: {expected}を指定してください"},
    {static_cast<int>(StrictProblem::kTooLarge),
     "{arg}: \"{text}\" is too large: expected {expected}",
     "{arg}: 「{text}」は大きすぎます: {expected}を指定してください"},
    {static_cast<int>(StrictProblem::kTooSmall),
     "{arg}: \"{text}\" is too small for {purpose}: expected {expected}",
     "{arg}: {purpose}には「{text}」は小さすぎます: {expected}を指定してください"},
};

// What is wrong with an option's value, by OptionFault::Kind.
constexpr KindText kFaults[] = {
    {OptionFault::kNotNumber, "\"{part}\" is not a number", "「{part}」は数値ではありません"},
    {OptionFault::kNotWholeNumber, "\"{part}\" is not a whole number",
     "「{part}」は整数ではありません"},
    {OptionFault::kTooLong, "\"{part}\" is longer than 1023 bytes",
     "「{part}」が 1023 バイトを超えています"},
    {OptionFault::kNegativeAmount, "the amount {part} is negative", "金額 {part} が負の数です"},
    {OptionFault::kAmountNotAbove0, "the amount {part} is not above 0",
     "金額 {part} が 0 以下です"},
    {OptionFault::kAmountNotFinite, "the amount {part} is out of range (too large to compute with)",
     "金額 {part} は範囲外です (計算できないほど大きい値)"},
    {OptionFault::kShareNotAbove0, "the share {part} is not above 0", "割合 {part} が 0 以下です"},
    {OptionFault::kShareAbove100, "the share {part} is above 100",
     "割合 {part} が 100 を超えています"},
    {OptionFault::kNotMonth, "{part} is not a month from 1 to 12",
     "{part} は 1 から 12 までの月ではありません"},
    {OptionFault::kSameMonths, "the two months are the same", "2つの月が同じです"},
    {OptionFault::kMissingRow, "ROW is missing", "ROW (回) がありません"},
    {OptionFault::kRowZero, "the row is 0, and rows start at 1",
     "回が 0 です (回は 1 から数えます)"},
    {OptionFault::kRowNegative, "the row {part} is negative", "回 {part} が負の数です"},
    {OptionFault::kRowTooLarge, "the row {part} is above 2147483647",
     "回 {part} が 2147483647 を超えています"},
    {OptionFault::kMissingAmount, "AMOUNT is missing", "AMOUNT (金額) がありません"},
    {OptionFault::kNotEffect, "\"{part}\" is neither shorten nor reduce",
     "「{part}」は shorten でも reduce でもありません"},
    {OptionFault::kNotRoundingPart, "\"{part}\" is not instalment=, interest= or last=",
     "「{part}」は instalment=、interest=、last= のいずれでもありません"},
    {OptionFault::kNotMode, "\"{part}\" is not a mode: none, floor, nearest or ceiling",
     "「{part}」は丸め方 (none、floor、nearest、ceiling) ではありません"},
    {OptionFault::kNotUnit, "\"{part}\" is not a unit: 0.01, 1 or 100",
     "「{part}」は単位 (0.01、1、100) ではありません"},
    {OptionFault::kPartTwice, "{part}= is given twice", "{part}= が2回あります"},
    {OptionFault::kTrailingComma, "it ends with a comma", "最後がカンマです"},
    {OptionFault::kMissingParts,
     "it needs both instalment= and interest=", "instalment= と interest= の両方が必要です"},
    {OptionFault::kNotLast, "\"{part}\" is neither clears nor level",
     "「{part}」は clears でも level でもありません"},
    {OptionFault::kNotRatio, "\"{part}\" is neither a number nor a rule's name",
     "「{part}」は数値でも規定の名前でもありません"},
    {OptionFault::kNotYearMonth, "\"{part}\" is not a year-month YYYY-MM",
     "「{part}」は年月 YYYY-MM ではありません"},
    {OptionFault::kMonthNotDated, "the year-month {part} needs --start, which dates the rows",
     "年月 {part} には、各回に年月を付ける --start が必要です"},
    {OptionFault::kMonthNotRow, "no repayment falls in {part} (before --start, or between two)",
     "{part} に当たる返済がありません (--start より前か、返済と返済の間)"},
    {OptionFault::kYearsTooMany,
     "{part} years of PER-YEAR repayments are more than 2147483647 repayments",
     "{part} 年分の返済 (年 PER-YEAR 回) は 2147483647 回を超えます"},
    {OptionFault::kMissingRate, "RATE is missing", "RATE (金利) がありません"},
};

// The same, where the part is the whole value (which the message quotes
// already).
constexpr KindText kWholeValueFaults[] = {
    {OptionFault::kNotNumber, "it is not a number", "数値ではありません"},
    {OptionFault::kNotWholeNumber, "it is not a whole number", "整数ではありません"},
    {OptionFault::kTooLong, "it is longer than 1023 bytes", "1023 バイトを超えています"},
    {OptionFault::kNotRatio, "it is neither a number nor a rule's name",
     "数値でも規定の名前でもありません"},
};

template <std::size_t N>
std::string_view TextOf(const KindText (&table)[N], int kind, Language language) {
  for (const KindText& k : table) {
    if (k.kind == kind) {
      return k.In(language);
    }
  }
  return {};
}

// The template of a refused command line, without the program name.
std::string_view UsageTemplate(Language language, const UsageError& e) {
  if (e.kind == UsageError::kBadArgument) {
    // An empty argument is not a number of its kind.
    StrictProblem problem = e.problem;
    if (problem == StrictProblem::kEmpty) {
      problem = SpecOf(e.arg).decimal ? StrictProblem::kNotNumber : StrictProblem::kNotWholeNumber;
    }
    return TextOf(kArgumentMessages, static_cast<int>(problem), language);
  }
  if (e.kind == UsageError::kBadOptionValue && e.fault.kind != OptionFault::kForm) {
    return kBadOptionValueWithReason.In(language);
  }
  if (e.kind == UsageError::kOptionNeedsOther && !e.alternative.empty()) {
    return kNeedsOneOf.In(language);
  }
  if (e.kind == UsageError::kNotDated) {
    return texts::Template(texts::CalendarProblemText(e.calendar), language);
  }
  return TextOf(kUsageMessages, e.kind, language);
}

std::string UsageMessage(Language language, const UsageError& e) {
  std::string why;
  if (e.kind == UsageError::kBadOptionValue) {
    std::string_view fault = e.fault.part == e.text
                                 ? TextOf(kWholeValueFaults, e.fault.kind, language)
                                 : std::string_view();
    if (fault.empty()) {
      fault = TextOf(kFaults, e.fault.kind, language);
    }
    why = Fill(fault, {{"part", Quoted(e.fault.part)}});
  }
  const OptionSpec* spec = FindOption(e.option);
  const std::string same =
      spec != nullptr && spec->same_as != OptionId::kNone ? std::string(spec->same_value) : "";
  return Fill(UsageTemplate(language, e),
              {{"arg", ArgName(language, e.arg)},
               {"expected", Expected(language, e.command, e.arg)},
               {"option", e.option},
               {"values", OptionValues(language, e.option)},
               {"other", e.other},
               {"alternative", e.alternative},
               {"same", same},
               {"why", why},
               {"purpose", SpecOf(e.command).purpose.In(language)},
               {"command", SpecOf(e.command).name},
               {"commands", CommandList(language)},
               {"text", Quoted(e.text)},
               {"other_text", Quoted(e.other_text)},
               {"start", Japanese(language) ? "オプション --start" : "option --start"},
               {"per_year", e.text},
               {"month", e.other_text}});
}

// Texts echoed in messages are cut after this many bytes.
constexpr std::size_t kQuotedLimit = 80;

std::string Line(std::string_view text) {
  return "tovel-calc: " + std::string(text) + "\n";
}

// The balloon as a refusal names it: "option --balloon 957000".
std::string BalloonName(Language language, std::string_view balloon) {
  return (Japanese(language) ? "オプション --balloon " : "option --balloon ") +
         std::string(balloon);
}

}  // namespace

std::string HelpText(Language language) {
  const bool ja = Japanese(language);
  return Fill(ja ? kHelpJapanese : kHelpEnglish,
              {{"synopsis", Synopsis(language)},
               {"commands", CommandsHelp(language)},
               {"arguments", ArgumentsHelp(language)},
               {"options", OptionsHelp(language)},
               {"language", ja ? kLanguageJapanese : kLanguageEnglish},
               {"closed", ja ? kClosedJapanese : kClosedEnglish}});
}

std::string VersionText() {
  return "tovel-calc (Tovel) " TOVEL_VERSION "\n";
}

std::string UsageErrorText(Language language, const UsageError& error) {
  return Line(UsageMessage(language, error)) +
         (Japanese(language) ? "詳しくは 'tovel-calc --help' を参照してください。\n"
                             : "Try 'tovel-calc --help' for more information.\n");
}

std::string PlanProblemText(Language language, plan::PlanProblem problem,
                            const PlanContext& context) {
  const texts::PlanText text = texts::PlanProblemText(
      problem, {context.policy, context.rounding, context.stated, context.rate_change != nullptr});
  const bool ja = Japanese(language);
  std::string prepayment;
  std::string row;
  if (context.prepayment) {
    // The prepayment as given (its row may be a year-month), the row it is on.
    row = std::to_string(context.prepayment->at.row);
    prepayment = (ja ? "オプション --prepay " : "option --prepay ") + context.prepayment->at.text +
                 ":" + context.prepayment->amount;
  }
  // A rate change as given; its rate is the one the rate's texts speak of.
  std::string rate_change;
  if (context.rate_change) {
    row = std::to_string(context.rate_change->at.row);
    rate_change =
        (ja ? "オプション --rate-from " : "option --rate-from ") + context.rate_change->value;
  }
  const std::string review =
      (ja ? "オプション --review " : "option --review ") + std::string(context.review);
  return Line(Fill(text, language,
                   {{"principal", ArgName(language, Arg::kPrincipal)},
                    {"rate", context.rate_change ? std::string_view(rate_change)
                                                 : ArgName(language, Arg::kRate)},
                    {"rate_change", rate_change},
                    {"instalment", ja ? "オプション --instalment" : "option --instalment"},
                    {"rounding", "--rounding"},
                    {"policy", context.rounding},
                    {"amount", context.installment},
                    {"prepayment", prepayment},
                    {"row", row},
                    {"count", context.count},
                    {"unit", context.policy.minor_unit() == 1 ? "0.01" : "1"},
                    {"balloon", BalloonName(language, context.balloon)},
                    {"due", ja ? "オプション --due start" : "option --due start"},
                    {"limit", context.limit},
                    {"review", review}}));
}

std::string CountProblemText(Language language, plan::CountProblem problem,
                             std::string_view first_interest) {
  const std::optional<texts::PlanText> text = texts::CountProblemText(problem);
  return text ? Line(Fill(*text, language, {{"interest", first_interest}})) : std::string();
}

std::string RateProblemText(Language language, plan::RateProblem problem,
                            std::string_view zero_rate_installment, std::string_view given,
                            std::string_view balloon) {
  const std::optional<texts::PlanText> text = texts::RateProblemText(problem);
  return text ? Line(Fill(*text, language,
                          {{"zero", zero_rate_installment},
                           {"given", given},
                           {"balloon", BalloonName(language, balloon)}}))
              : std::string();
}

std::string InexactRateText(Language language, std::string_view given, std::string_view printed) {
  return Line(
      Fill(texts::PlanText::kRateInexact, language, {{"given", given}, {"printed", printed}}));
}

std::string BorrowProblemText(Language language, const plan::BorrowResult& result) {
  const std::optional<texts::PlanText> text = texts::BorrowProblemText(result.problem);
  if (!text) {
    return {};
  }
  const bool ja = Japanese(language);
  return Line(Fill(*text, language,
                   {{"income", ArgName(language, Arg::kIncome)},
                    {"rate", ArgName(language, Arg::kRate)},
                    {"ratio", ja ? "オプション --ratio" : "option --ratio"},
                    {"other", ja ? "オプション --other-repayments" : "option --other-repayments"},
                    {"percent", result.ratio_text},
                    {"allowed", FormatAmount(result.allowed)},
                    {"yearly", FormatAmount(result.yearly)},
                    {"amount", result.principal.amount.text}}));
}

std::string ScheduleNoteText(Language language, const plan::ScheduleTotals& totals,
                             const plan::ScheduleNotes& notes) {
  std::string text;
  for (const texts::ScheduleNote& note : texts::NotesOf(totals, notes)) {
    text += texts::Fill(texts::Template(note.text, language), note.values()) + "\n";
  }
  return text;
}

std::string TimeNoteText(Language language, int32_t rows, int32_t per_year,
                         const std::optional<plan::Calendar>& calendar) {
  using texts::PlanText;
  std::string text;
  if (const std::optional<plan::Term> term = plan::TermOf(rows, per_year)) {
    text +=
        Fill(PlanText::kNoteTerm, language, {{"term", texts::TermText(*term, language)}}) + "\n";
  }
  if (calendar) {
    text += LastMonthText(language, calendar->MonthOf(rows));
  }
  return text;
}

std::string LastMonthText(Language language, plan::YearMonth month) {
  return Fill(texts::PlanText::kNoteLastMonth, language,
              {{"month", texts::MonthText(month, language)}}) +
         "\n";
}

std::string WriteErrorText(Language language, std::string_view reason) {
  return Fill(Japanese(language) ? "tovel-calc: 出力を書き込めません: {reason}\n"
                                 : "tovel-calc: cannot write the output: {reason}\n",
              {{"reason", reason}});
}

const TableHeadings& Headings(Language language) {
  using texts::PlanText;
  const auto make = [](Language l) {
    return TableHeadings{texts::Template(PlanText::kHeadingNumber, l),
                         texts::Template(PlanText::kHeadingInstallment, l),
                         texts::Template(PlanText::kHeadingInterest, l),
                         texts::Template(PlanText::kHeadingPrincipal, l),
                         texts::Template(PlanText::kHeadingBalance, l),
                         texts::Template(PlanText::kHeadingTotal, l),
                         texts::Template(PlanText::kHeadingBonus, l),
                         texts::Template(PlanText::kHeadingPrepaid, l)};
  };
  static const TableHeadings kEnglish = make(Language::kEnglish);
  static const TableHeadings kJapanese = make(Language::kJapanese);
  return Japanese(language) ? kJapanese : kEnglish;
}

BorrowLabels LabelsOf(Language language, plan::BorrowUnit unit) {
  using texts::PlanText;
  return {texts::Template(PlanText::kBorrowLabelRatio, language),
          texts::Template(PlanText::kBorrowLabelYearly, language),
          texts::Template(PlanText::kBorrowLabelInstallment, language),
          texts::Template(PlanText::kBorrowLabelPrincipal, language),
          Fill(PlanText::kBorrowLabelBorrowable, language,
               {{"unit", std::to_string(static_cast<int64_t>(unit))}})};
}

std::string Quoted(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < kQuotedLimit) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8SequenceLength(c);
    if (c >= 0x20 && c != 0x7F && IsUtf8Sequence(text, i, n)) {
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
