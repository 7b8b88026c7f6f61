#include "texts/plan_texts.h"

#include <cstddef>
#include <string>
#include <utility>

#include "arith/field_value.h"

namespace tovel::texts {
namespace {

constexpr PlanTextRow kRows[] = {
    {PlanText::kPrincipalNotWholeHundredths, "principal-not-whole-hundredths",
     "{principal}: {rounding} {policy} needs a whole number of hundredths from 0 to "
     "90071992547409.92",
     "{principal}: {rounding} {policy} には 0 から 90071992547409.92 までの 0.01 単位の金額が"
     "必要です"},
    {PlanText::kPrincipalNotWholeYen, "principal-not-whole-yen",
     "{principal}: {rounding} {policy} needs a whole number of yen from 0 to 9007199254740992 "
     "(2^53)",
     "{principal}: {rounding} {policy} には 0 から 9007199254740992 (2^53) までの円単位の整数が"
     "必要です"},
    {PlanText::kRateNegative, "rate-negative",
     "{rate}: {rounding} {policy} needs a rate of 0 or more",
     "{rate}: {rounding} {policy} には 0 以上の年利が必要です"},
    {PlanText::kRateTooPreciseHundredths, "rate-too-precise-hundredths",
     "{rate}: too large or too many digits to compute {rounding} {policy} interest exactly",
     "{rate}: 大きすぎるか桁数が多すぎるため、{rounding} {policy} の利息を正確に計算できません"},
    {PlanText::kRateTooPreciseYen, "rate-too-precise-yen",
     "{rate}: too large or too many digits to compute {rounding} {policy} interest exactly in yen",
     "{rate}: 大きすぎるか桁数が多すぎるため、{rounding} {policy} の利息を円単位で正確に計算"
     "できません"},
    {PlanText::kNotFinite, "not-finite",
     "no schedule: the instalment for these arguments is not a finite amount",
     "返済予定表を作れません: この条件の1回あたり返済額は有限の金額ではありません"},
    {PlanText::kNotFiniteAmount, "not-finite-amount",
     "no schedule: the instalment for these arguments is {amount}, not a finite amount",
     "返済予定表を作れません: この条件の1回あたり返済額は {amount} で、有限の金額ではありません"},
    {PlanText::kInterestNotCoveredStated, "interest-not-covered-stated",
     "no {policy} schedule: the instalment given does not cover the first period's interest, so "
     "the balance would grow",
     "{policy} の返済予定表を作れません: 指定した返済額が初回の利息に届かず、残高が増えて"
     "いきます"},
    {PlanText::kInterestNotCoveredYenFloor, "interest-not-covered-yen-floor",
     "no yen-floor schedule: the instalment truncated to the yen does not cover the first "
     "period's interest, so the balance would grow",
     "yen-floor の返済予定表を作れません: 円未満を切り捨てた返済額が初回の利息に届かず、残高が"
     "増えていきます"},
    {PlanText::kInterestNotCoveredRounded, "interest-not-covered-rounded",
     "no {policy} schedule: the rounded instalment does not cover the first period's interest, "
     "so the balance would grow",
     "{policy} の返済予定表を作れません: 丸めた返済額が初回の利息に届かず、残高が増えていき"
     "ます"},
    {PlanText::kTooLargeHundredths, "too-large-hundredths",
     "no {policy} schedule: its amounts would exceed 90071992547409.92, the most that is kept "
     "exactly in hundredths",
     "{policy} の返済予定表を作れません: 金額が 90071992547409.92 を超え、正確に扱えません"},
    {PlanText::kTooLargeYen, "too-large-yen",
     "no {policy} schedule: its amounts would exceed 9007199254740992 yen (2^53), the most that "
     "is kept exactly",
     "{policy} の返済予定表を作れません: 金額が 9007199254740992 円 (2^53) を超え、正確に"
     "扱えません"},
    {PlanText::kInstallmentNotValid, "instalment-not-valid",
     "{instalment}: needs a finite amount of 0 or more",
     "{instalment}: 0 以上の有限の金額が必要です"},
    {PlanText::kBonusNeedsMonthly, "bonus-needs-monthly",
     "bonus repayments need monthly repayments (PER-YEAR 12)",
     "ボーナス返済には毎月の返済 (PER-YEAR 12) が必要です"},
    {PlanText::kBonusTooLarge, "bonus-too-large", "the bonus part would exceed the principal",
     "ボーナス返済分が元金を超えます"},
    {PlanText::kBonusWithPrepayment, "bonus-with-prepayment",
     "bonus repayments and prepayments cannot be used together",
     "ボーナス返済と繰上返済は一緒に使えません"},
    {PlanText::kNeedsRoundedInterest, "needs-rounded-interest",
     "bonus repayments and prepayments need a rounding of the interest, such as --rounding "
     "yen-floor",
     "ボーナス返済と繰上返済には利息を丸める方式 (--rounding yen-floor など) が必要です"},
    {PlanText::kCountNeverRepaid, "count-never-repaid",
     "no count: the instalment does not exceed the first period's interest ({interest}), so it "
     "never repays the principal",
     "返済回数がありません: 返済額が初回の利息 {interest} を超えず、元金が減りません"},
    {PlanText::kCountTooMany, "count-too-many",
     "no count: it would take more than 2147483646 repayments",
     "返済回数がありません: 2147483646 回を超えます"},
    {PlanText::kRateNotFinite, "rate-not-finite",
     "no rate: the principal and the instalment must be finite amounts",
     "金利がありません: 元金と返済額は有限の金額でなければなりません"},
    {PlanText::kRateNegativeAmount, "rate-negative-amount",
     "no rate: the principal and the instalment must be 0 or more",
     "金利がありません: 元金と返済額は 0 以上でなければなりません"},
    {PlanText::kRateBelowZeroRate, "rate-below-zero-rate",
     "no rate: the instalment is below {zero}, the instalment at rate 0 (PRINCIPAL / COUNT), so "
     "no rate of 0 or more gives it",
     "金利がありません: 返済額が金利 0 のときの返済額 {zero} (元金 / 回数) より小さく、0 以上の"
     "金利では返済額になりません"},
    {PlanText::kRateTooHigh, "rate-too-high",
     "no rate: no finite rate gives an instalment this large",
     "金利がありません: 有限の金利ではこの返済額になりません"},
    {PlanText::kRateTooLarge, "rate-too-large", "no rate: instalments above 1e15 are not answered",
     "金利がありません: 1e15 を超える返済額の金利は求めません"},
    {PlanText::kRateNearestTooLarge, "rate-nearest-too-large",
     "no rate: no rate gives exactly {given}, and the nearest instalment above it is above 1e15, "
     "where rates are not answered",
     "金利がありません: 返済額がちょうど {given} になる金利はなく、これより上で最も近い返済額は "
     "1e15 を超えるため求めません"},
    {PlanText::kRateInexact, "rate-inexact",
     "no rate gives exactly {given}; at this rate the instalment is {printed}, the nearest above "
     "it",
     "返済額がちょうど {given} になる金利はありません: この金利では {printed} です (これより上で"
     "最も近い返済額)"},
    {PlanText::kNoteEndsEarly, "note-ends-early", "The schedule ends with row {rows} of {count}.",
     "{count} 回のところ、{rows} 回目で返済が終わります。"},
    {PlanText::kNoteNeverRepays, "note-never-repays",
     "The instalment does not exceed the interest: the principal is repaid only by the last row.",
     "返済額が利息を超えないため元金が減らず、最終回で元金をすべて返済します。"},
    {PlanText::kNoteBalanceLeft, "note-balance-left", "Balance left after the last row: {amount}",
     "最終回の後の残高: {amount}"},
    {PlanText::kNoteInterestSaved, "note-interest-saved", "Interest saved by prepayments: {amount}",
     "繰上返済で減った利息: {amount}"},
    {PlanText::kHeadingNumber, "heading-number", "No.", "回"},
    {PlanText::kHeadingInstallment, "heading-instalment", "Instalment", "返済額"},
    {PlanText::kHeadingInterest, "heading-interest", "Interest", "利息"},
    {PlanText::kHeadingPrincipal, "heading-principal", "Principal", "元金"},
    {PlanText::kHeadingBalance, "heading-balance", "Balance", "残高"},
    {PlanText::kHeadingTotal, "heading-total", "Total", "合計"},
    {PlanText::kHeadingBonus, "heading-bonus", "Bonus", "ボーナス"},
    {PlanText::kHeadingPrepaid, "heading-prepaid", "Prepaid", "繰上返済"},
    {PlanText::kBorrowIncomeNotPositive, "borrow-income-not-positive",
     "{income}: needs an income above 0", "{income}: 0 より大きい年収が必要です"},
    {PlanText::kBorrowIncomeTooLarge, "borrow-income-too-large",
     "{income}: needs an income of at most 9007199254740992 yen (2^53), the most that is kept "
     "exactly",
     "{income}: 年収は正確に扱える 9007199254740992 円 (2^53) 以下でなければなりません"},
    {PlanText::kBorrowRatioNotAbove0, "borrow-ratio-not-above-0",
     "{ratio}: needs a repayment-to-income ratio above 0 %",
     "{ratio}: 0 % より大きい返済負担率が必要です"},
    {PlanText::kBorrowRatioAbove100, "borrow-ratio-above-100",
     "{ratio}: needs a repayment-to-income ratio of at most 100 %",
     "{ratio}: 返済負担率は 100 % 以下でなければなりません"},
    {PlanText::kBorrowRateNegative, "borrow-rate-negative",
     "{rate}: needs a screening rate of 0 or more", "{rate}: 0 以上の審査金利が必要です"},
    {PlanText::kBorrowRateNotFinite, "borrow-rate-not-finite",
     "{rate}: the rate is out of range (too large to compute with)",
     "{rate}: 金利が範囲外です (計算できないほど大きい値)"},
    {PlanText::kBorrowOtherNegative, "borrow-other-negative",
     "{other}: needs other loans' repayments of 0 or more a year",
     "{other}: ほかの借入の年間返済額は 0 以上でなければなりません"},
    {PlanText::kBorrowNothingLeft, "borrow-nothing-left",
     "nothing to borrow: the other loans' repayments take all of the {allowed} a year that a "
     "ratio of {percent} % allows",
     "借入可能額はありません: 返済負担率 {percent} % で返済できる年 {allowed} を、ほかの借入の"
     "返済がすべて使います"},
    {PlanText::kBorrowBelowOneYen, "borrow-below-one-yen",
     "nothing to borrow: the {yearly} a year left for this loan is less than 1 yen a repayment",
     "借入可能額はありません: この借入に充てられる年 {yearly} は、1回あたり 1 円に届きません"},
    {PlanText::kBorrowNotFinite, "borrow-not-finite",
     "no borrowable amount: the principal for these arguments is {amount}, not a finite amount",
     "借入可能額を求められません: この条件の元金は {amount} で、有限の金額ではありません"},
    {PlanText::kBorrowTooLarge, "borrow-too-large",
     "no borrowable amount: the principal {amount} is above 9007199254740992 yen (2^53), the "
     "most that is kept exactly",
     "借入可能額を求められません: 元金 {amount} が 9007199254740992 円 (2^53) を超え、正確に"
     "扱えません"},
    {PlanText::kBorrowLabelRatio, "borrow-label-ratio", "Ratio (%)", "返済負担率 (%)"},
    {PlanText::kBorrowLabelYearly, "borrow-label-yearly", "Repayments a year", "年間返済額"},
    {PlanText::kBorrowLabelInstallment, "borrow-label-instalment", "Instalment", "1回あたり返済額"},
    {PlanText::kBorrowLabelPrincipal, "borrow-label-principal", "Principal", "元金"},
    {PlanText::kBorrowLabelBorrowable, "borrow-label-borrowable",
     "Borrowable (in units of {unit} yen)", "借入可能額 ({unit} 円単位)"},
    {PlanText::kInstallmentNotRounded, "instalment-not-rounded",
     "no {policy} schedule: an interest rounded to a unit needs the instalment rounded too "
     "({rounding} instalment=none would leave fractions of that unit in every balance)",
     "{policy} の返済予定表を作れません: 利息を単位に丸めるときは返済額も丸める必要があります "
     "({rounding} instalment=none では残高に単位未満の端数が残ります)"},
    {PlanText::kInstallmentWithEqualPrincipal, "instalment-with-equal-principal",
     "{instalment}: an instalment can be stated for level repayments only, not for equal "
     "principal parts",
     "{instalment}: 返済額を指定できるのは元利均等返済だけで、元金均等返済では指定できません"},
    {PlanText::kBonusNotValid, "bonus-not-valid",
     "the bonus needs a share above 0 and at most 100 or a bonus instalment above 0, and two "
     "different months from 1 to 12",
     "ボーナス返済には 0 より大きく 100 以下の割合か 0 より大きいボーナス返済額と、1 から 12 "
     "までの異なる2つの月が必要です"},
    {PlanText::kBonusNoRows, "bonus-no-rows",
     "no bonus repayments: none of the {count} repayments falls in a bonus month",
     "ボーナス返済がありません: {count} 回の返済のどれもボーナス月に当たりません"},
    {PlanText::kBonusNone, "bonus-none",
     "no bonus repayments: the bonus part of the principal rounds down to nothing",
     "ボーナス返済がありません: 元金のボーナス返済分が切り捨てで 0 になります"},
    {PlanText::kPrepaymentNotValid, "prepayment-not-valid",
     "{prepayment}: needs a row of 1 or more and an amount above 0",
     "{prepayment}: 1 以上の回と 0 より大きい金額が必要です"},
    {PlanText::kPrepaymentAfterEnd, "prepayment-after-end",
     "{prepayment}: row {row} is not before the last repayment, row {count}, which repays the "
     "whole balance itself",
     "{prepayment}: {row} 回目は最終回 ({count} 回目) より前ではありません。最終回で残高は"
     "すべて返済されます"},
    {PlanText::kPrepaymentBelowUnit, "prepayment-below-unit",
     "{prepayment}: the amount is below {unit}, the schedule's smallest amount, so nothing would "
     "be paid",
     "{prepayment}: 金額が返済予定表の最小単位 {unit} 未満のため、何も返済されません"},
    {PlanText::kNotePrepaymentsCostInterest, "note-prepayments-cost-interest",
     "The prepayments cost more interest than they save: the lowered instalment's rounding adds "
     "more than the lump sums take off.",
     "繰上返済で利息がかえって増えます: 引き下げた返済額の丸めによる増加が、繰上返済による減少を"
     "上回ります。"},
    {PlanText::kNotePrepaymentsNotPaid, "note-prepayments-not-paid",
     "Prepayments not paid: {prepayments}, from row {row} on, where the balance was already "
     "repaid.",
     "行われない繰上返済: {row} 回目以降の {prepayments} 件 (残高はすでに返済済みです)。"},
    {PlanText::kNoteRateChangesNotReached, "note-rate-changes-not-reached",
     "Rate changes not reached: {count}, from row {row} on, after the last repayment.",
     "適用されない金利変更: {row} 回目以降の {count} 件 (最終回の返済より後です)。"},
    {PlanText::kNoteInexactFromRow, "note-inexact-from-row",
     "From row {row} on, the rows no longer carry cents: an amount is half a cent or more from "
     "exact arithmetic on the same instalment and rate.",
     "{row} 回目以降は銭 (0.01) まで正しくありません: 同じ返済額と金利の正確な計算と 0.005 以上"
     "違う金額があります。"},
    {PlanText::kNoteRepaidLessPrincipal, "note-repaid-less-principal",
     "Interest as total repaid less the principal: {amount}", "利息 (総返済額 − 元金): {amount}"},
    {PlanText::kNoteRepaidWithPrepayments, "note-repaid-with-prepayments",
     "Total repaid with prepayments: {amount}", "繰上返済を含む総返済額: {amount}"},
    {PlanText::kCalendarPerYear, "calendar-per-year",
     "{start} needs PER-YEAR 1, 2, 3, 4, 6 or 12, a whole number of months between repayments, "
     "not {per_year}",
     "{start} には、返済の間隔が月単位になる年間返済回数 (1、2、3、4、6、12) が必要です "
     "({per_year} は使えません)"},
    {PlanText::kCalendarBeyondYear, "calendar-beyond-year",
     "{start}: the last repayment would fall after 9999-12 (in {month})",
     "{start}: 最終回の返済が 9999年12月より後 ({month}) になります"},
    {PlanText::kTermYears, "term-years", "{years} years", "{years}年"},
    {PlanText::kTermOneYear, "term-one-year", "1 year", "1年"},
    {PlanText::kTermMonths, "term-months", "{months} months", "{months}か月"},
    {PlanText::kTermOneMonth, "term-one-month", "1 month", "1か月"},
    {PlanText::kTermBoth, "term-both", "{years} {months}", "{years}{months}"},
    {PlanText::kYearMonth, "year-month", "{year}-{month}", "{year}年{month}月"},
    {PlanText::kNoteTerm, "note-term", "Term: {term}", "返済期間: {term}"},
    {PlanText::kNoteLastMonth, "note-last-month", "Last repayment: {month}",
     "最終回の返済: {month}"},
    {PlanText::kHeadingMonth, "heading-month", "Month", "年月"},
    {PlanText::kRateChangeNotValid, "rate-change-not-valid",
     "{rate_change}: needs a row of 1 or more and a rate that is a number",
     "{rate_change}: 1 以上の回と数値の金利が必要です"},
    {PlanText::kRateChangeAfterEnd, "rate-change-after-end",
     "{rate_change}: row {row} is after the last repayment, row {count}",
     "{rate_change}: {row} 回目は最終回 ({count} 回目) より後です"},
    {PlanText::kRateChangeTwice, "rate-change-twice",
     "{rate_change}: the rate already changes on row {row}; give one rate for each row",
     "{rate_change}: {row} 回目の金利はすでに変更されています。1つの回には1つの金利を指定して"
     "ください"},
    {PlanText::kRateChangeNotCovered, "rate-change-not-covered",
     "{rate_change}: {instalment} stays through rate changes, and at this rate it does not "
     "cover the interest on the principal",
     "{rate_change}: {instalment} の返済額は金利が変わっても変わりませんが、この金利では元金に"
     "対する利息に足りません"},
    {PlanText::kRateChangeTooLarge, "rate-change-too-large",
     "{rate_change}: at this rate the instalment is beyond the amounts the schedule can hold",
     "{rate_change}: この金利では返済額が返済予定表で扱える金額を超えます"},
    {PlanText::kHeadingRate, "heading-rate", "Rate %", "金利 %"},
    {PlanText::kBalloonNotValid, "balloon-not-valid",
     "{balloon}: a balloon must be an amount of 0 or more, with a rounded interest in whole "
     "steps of {unit}",
     "{balloon}: 最終回の残価は 0 以上の金額で、利息を丸めるときは {unit} 単位で指定してください"},
    {PlanText::kBalloonTooLarge, "balloon-too-large",
     "{balloon}: a balloon must be less than {limit}, what the principal grows to by the last "
     "repayment with nothing repaid",
     "{balloon}: 最終回の残価は、返済しなかった場合に元金が最終回までに増える額 {limit} "
     "より少なくしてください"},
    {PlanText::kBalloonNotBelowPrincipal, "balloon-not-below-principal",
     "{balloon}: where the instalment is given, a balloon must be less than the principal",
     "{balloon}: 返済額を指定するときは、最終回の残価を元金より少なくしてください"},
    {PlanText::kBalloonWithEqualPrincipal, "balloon-with-equal-principal",
     "{balloon}: a balloon is for level instalments only, not for equal principal parts",
     "{balloon}: 最終回の残価は元利均等返済だけで使え、元金均等返済では使えません"},
    {PlanText::kBalloonWithBonus, "balloon-with-bonus",
     "{balloon}: a balloon cannot be used with bonus repayments",
     "{balloon}: 最終回の残価はボーナス返済と一緒に使えません"},
    {PlanText::kBalloonWithPrepayment, "balloon-with-prepayment",
     "{balloon}: a balloon cannot be used with prepayments",
     "{balloon}: 最終回の残価は繰上返済と一緒に使えません"},
    {PlanText::kBalloonWithLevelLast, "balloon-with-level-last",
     "{balloon}: a balloon needs a last repayment that clears the balance, not {rounding} "
     "{policy} (last=level)",
     "{balloon}: 最終回の残価には残高を清算する最終回が必要で、{rounding} {policy} (last=level) "
     "では使えません"},
    {PlanText::kDueStartWithBonus, "due-start-with-bonus",
     "{due}: payments in advance cannot be used with bonus repayments",
     "{due}: 期首払いはボーナス返済と一緒に使えません"},
    {PlanText::kBalloonWithRateChange, "balloon-with-rate-change",
     "{balloon}: a balloon cannot be used with rate changes",
     "{balloon}: 最終回の残価は金利変更と一緒に使えません"},
    {PlanText::kDueStartWithRateChange, "due-start-with-rate-change",
     "{due}: payments in advance cannot be used with rate changes",
     "{due}: 期首払いは金利変更と一緒に使えません"},
    {PlanText::kRateBalloonNotValid, "rate-balloon-not-valid",
     "{balloon}: for a rate, a balloon must be an amount of 0 or more below the principal",
     "{balloon}: 金利の計算では、最終回の残価を 0 以上で元金より少ない金額にしてください"},
    {PlanText::kReviewNotApplicable, "review-not-applicable",
     "{review}: instalment reviews apply only to level repayment at the end of each period with "
     "the interest rounded (not to equal principal, --due start, --balloon or last=level)",
     "{review}: 返済額の見直しは、利息を丸める期末払いの元利均等返済だけに使えます (元金均等、"
     "--due start、--balloon、last=level とは併用できません)"},
    {PlanText::kHeadingUnpaidInterest, "heading-unpaid-interest", "Unpaid interest", "未払利息"},
    {PlanText::kNoteUnpaidInterest, "note-unpaid-interest",
     "Unpaid interest: {accrued} accrued, of which {at_end} was paid with the last repayment",
     "未払利息: 発生額 {accrued}、うち最終回の返済で支払った額 {at_end}"},
};

// The rows stand in the order of PlanText, so that a key is its own index.
constexpr bool InKeyOrder() {
  for (std::size_t k = 0; k < std::size(kRows); ++k) {
    if (static_cast<std::size_t>(kRows[k].text) != k) {
      return false;
    }
  }
  return true;
}
static_assert(InKeyOrder());
static_assert(std::size(kRows) == static_cast<std::size_t>(PlanText::kNoteUnpaidInterest) + 1);

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::span<const PlanTextRow> PlanTexts() {
  return kRows;
}

std::string_view Template(PlanText text, Language language) {
  const PlanTextRow& row = kRows[static_cast<std::size_t>(text)];
  return language == Language::kJapanese ? row.japanese : row.english;
}

std::string Fill(std::string_view text, std::span<const Value> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) {
      break;
    }
    std::size_t close = open + 1;
    while (close < text.size() && IsNameCharacter(text[close])) {
      ++close;
    }
    out.append(text.substr(at, open - at));
    at = open + 1;
    const Value* value = nullptr;
    if (close < text.size() && text[close] == '}') {
      const std::string_view name = text.substr(open + 1, close - open - 1);
      for (const Value& v : values) {
        if (v.name == name) {
          value = &v;
        }
      }
    }
    if (value != nullptr) {
      out.append(value->text);
      at = close + 1;
    } else {
      out += '{';
    }
  }
  out.append(text.substr(at));
  return out;
}

std::string Fill(std::string_view text, std::initializer_list<Value> values) {
  return Fill(text, std::span<const Value>(values.begin(), values.size()));
}

std::string Fill(PlanText text, Language language, std::initializer_list<Value> values) {
  return Fill(Template(text, language), values);
}

std::vector<Value> ScheduleNote::values() const {
  std::vector<Value> out;
  for (std::size_t k = 0; k < count; ++k) {
    out.push_back({names[k], texts[k]});
  }
  return out;
}

std::vector<ScheduleNote> NotesOf(const plan::ScheduleTotals& totals,
                                  const plan::ScheduleNotes& notes) {
  std::vector<ScheduleNote> out;
  const auto note = [&](PlanText text,
                        std::initializer_list<std::pair<const char*, std::string>> values) {
    ScheduleNote n;
    n.text = text;
    for (const auto& [name, value] : values) {
      n.names[n.count] = name;
      n.texts[n.count] = value;
      ++n.count;
    }
    out.push_back(std::move(n));
  };
  if (totals.rows < notes.count) {
    note(PlanText::kNoteEndsEarly,
         {{"rows", std::to_string(totals.rows)}, {"count", std::to_string(notes.count)}});
  }
  if (notes.never_repays) {
    note(PlanText::kNoteNeverRepays, {});
  }
  if (totals.last_balance != 0) {
    note(PlanText::kNoteRepaidLessPrincipal,
         {{"amount", FormatAmount(totals.repaid_less_principal)}});
    note(PlanText::kNoteBalanceLeft, {{"amount", FormatAmount(totals.last_balance)}});
  }
  if (notes.prepayments) {
    note(PlanText::kNoteRepaidWithPrepayments,
         {{"amount", FormatAmount(totals.repaid_with_prepayments)}});
    note(PlanText::kNoteInterestSaved, {{"amount", FormatAmount(totals.interest_saved)}});
  }
  if (totals.prepayments_cost_interest) {
    note(PlanText::kNotePrepaymentsCostInterest, {});
  }
  if (totals.unpaid_prepayments > 0) {
    note(PlanText::kNotePrepaymentsNotPaid,
         {{"prepayments", std::to_string(totals.unpaid_prepayments)},
          {"row", std::to_string(totals.first_unpaid_row)}});
  }
  if (totals.unreached_rate_changes > 0) {
    note(PlanText::kNoteRateChangesNotReached,
         {{"count", std::to_string(totals.unreached_rate_changes)},
          {"row", std::to_string(totals.first_unreached_rate_row)}});
  }
  if (totals.inexact_from_row > 0) {
    note(PlanText::kNoteInexactFromRow, {{"row", std::to_string(totals.inexact_from_row)}});
  }
  if (totals.unpaid_interest_accrued != 0) {
    note(PlanText::kNoteUnpaidInterest, {{"accrued", FormatAmount(totals.unpaid_interest_accrued)},
                                         {"at_end", FormatAmount(totals.unpaid_interest_at_end)}});
  }
  return out;
}

PlanText PlanProblemText(plan::PlanProblem problem, const PlanContext& context) {
  const bool hundredths = context.policy.minor_unit() == 1;
  if (context.rate_change &&
      (problem == plan::PlanProblem::kNotFinite || problem == plan::PlanProblem::kTooLarge)) {
    return PlanText::kRateChangeTooLarge;
  }
  switch (problem) {
    case plan::PlanProblem::kPrincipalNotWhole:
      return hundredths ? PlanText::kPrincipalNotWholeHundredths : PlanText::kPrincipalNotWholeYen;
    case plan::PlanProblem::kRateNegative:
      return PlanText::kRateNegative;
    case plan::PlanProblem::kRateTooPrecise:
      return hundredths ? PlanText::kRateTooPreciseHundredths : PlanText::kRateTooPreciseYen;
    case plan::PlanProblem::kNotFinite:
      return context.policy.integral() ? PlanText::kNotFinite : PlanText::kNotFiniteAmount;
    case plan::PlanProblem::kInterestNotCovered:
      if (context.stated) {
        return PlanText::kInterestNotCoveredStated;
      }
      return context.policy_name == "yen-floor" ? PlanText::kInterestNotCoveredYenFloor
                                                : PlanText::kInterestNotCoveredRounded;
    case plan::PlanProblem::kTooLarge:
      return hundredths ? PlanText::kTooLargeHundredths : PlanText::kTooLargeYen;
    case plan::PlanProblem::kInstallmentNotValid:
      return PlanText::kInstallmentNotValid;
    case plan::PlanProblem::kBonusNeedsMonthly:
      return PlanText::kBonusNeedsMonthly;
    case plan::PlanProblem::kBonusTooLarge:
      return PlanText::kBonusTooLarge;
    case plan::PlanProblem::kBonusWithPrepayment:
      return PlanText::kBonusWithPrepayment;
    case plan::PlanProblem::kNeedsRoundedInterest:
      return PlanText::kNeedsRoundedInterest;
    case plan::PlanProblem::kInstallmentNotRounded:
      return PlanText::kInstallmentNotRounded;
    case plan::PlanProblem::kInstallmentWithEqualPrincipal:
      return PlanText::kInstallmentWithEqualPrincipal;
    case plan::PlanProblem::kBonusNotValid:
      return PlanText::kBonusNotValid;
    case plan::PlanProblem::kBonusNoRows:
      return PlanText::kBonusNoRows;
    case plan::PlanProblem::kBonusNone:
      return PlanText::kBonusNone;
    case plan::PlanProblem::kPrepaymentNotValid:
      return PlanText::kPrepaymentNotValid;
    case plan::PlanProblem::kPrepaymentAfterEnd:
      return PlanText::kPrepaymentAfterEnd;
    case plan::PlanProblem::kPrepaymentBelowUnit:
      return PlanText::kPrepaymentBelowUnit;
    case plan::PlanProblem::kRateChangeNotValid:
      return PlanText::kRateChangeNotValid;
    case plan::PlanProblem::kRateChangeAfterEnd:
      return PlanText::kRateChangeAfterEnd;
    case plan::PlanProblem::kRateChangeTwice:
      return PlanText::kRateChangeTwice;
    case plan::PlanProblem::kRateChangeNotCovered:
      return PlanText::kRateChangeNotCovered;
    case plan::PlanProblem::kBalloonNotValid:
      return PlanText::kBalloonNotValid;
    case plan::PlanProblem::kBalloonTooLarge:
      return context.stated ? PlanText::kBalloonNotBelowPrincipal : PlanText::kBalloonTooLarge;
    case plan::PlanProblem::kBalloonWithEqualPrincipal:
      return PlanText::kBalloonWithEqualPrincipal;
    case plan::PlanProblem::kBalloonWithBonus:
      return PlanText::kBalloonWithBonus;
    case plan::PlanProblem::kBalloonWithPrepayment:
      return PlanText::kBalloonWithPrepayment;
    case plan::PlanProblem::kBalloonWithLevelLast:
      return PlanText::kBalloonWithLevelLast;
    case plan::PlanProblem::kDueStartWithBonus:
      return PlanText::kDueStartWithBonus;
    case plan::PlanProblem::kBalloonWithRateChange:
      return PlanText::kBalloonWithRateChange;
    case plan::PlanProblem::kDueStartWithRateChange:
      return PlanText::kDueStartWithRateChange;
    case plan::PlanProblem::kReviewNotApplicable:
      return PlanText::kReviewNotApplicable;
  }
  return PlanText::kNotFinite;
}

std::optional<PlanText> CountProblemText(plan::CountProblem problem) {
  switch (problem) {
    case plan::CountProblem::kNeverRepaid:
      return PlanText::kCountNeverRepaid;
    case plan::CountProblem::kTooMany:
      return PlanText::kCountTooMany;
    case plan::CountProblem::kNone:
    case plan::CountProblem::kPlan:
      break;
  }
  return std::nullopt;
}

std::optional<PlanText> RateProblemText(plan::RateProblem problem) {
  switch (problem) {
    case plan::RateProblem::kNotFinite:
      return PlanText::kRateNotFinite;
    case plan::RateProblem::kNegative:
      return PlanText::kRateNegativeAmount;
    case plan::RateProblem::kBelowZeroRate:
      return PlanText::kRateBelowZeroRate;
    case plan::RateProblem::kTooHigh:
      return PlanText::kRateTooHigh;
    case plan::RateProblem::kTooLarge:
      return PlanText::kRateTooLarge;
    case plan::RateProblem::kNearestTooLarge:
      return PlanText::kRateNearestTooLarge;
    case plan::RateProblem::kBalloonNotValid:
      return PlanText::kRateBalloonNotValid;
    case plan::RateProblem::kNone:
      break;
  }
  return std::nullopt;
}

std::optional<PlanText> BorrowProblemText(plan::BorrowProblem problem) {
  using plan::BorrowProblem;
  switch (problem) {
    case BorrowProblem::kIncomeNotPositive:
      return PlanText::kBorrowIncomeNotPositive;
    case BorrowProblem::kIncomeTooLarge:
      return PlanText::kBorrowIncomeTooLarge;
    case BorrowProblem::kRatioNotAbove0:
      return PlanText::kBorrowRatioNotAbove0;
    case BorrowProblem::kRatioAbove100:
      return PlanText::kBorrowRatioAbove100;
    case BorrowProblem::kRateNegative:
      return PlanText::kBorrowRateNegative;
    case BorrowProblem::kRateNotFinite:
      return PlanText::kBorrowRateNotFinite;
    case BorrowProblem::kOtherNegative:
      return PlanText::kBorrowOtherNegative;
    case BorrowProblem::kNothingLeft:
      return PlanText::kBorrowNothingLeft;
    case BorrowProblem::kBelowOneYen:
      return PlanText::kBorrowBelowOneYen;
    case BorrowProblem::kNotFinite:
      return PlanText::kBorrowNotFinite;
    case BorrowProblem::kTooLarge:
      return PlanText::kBorrowTooLarge;
    case BorrowProblem::kNone:
    case BorrowProblem::kText:
      break;
  }
  return std::nullopt;
}

PlanText CalendarProblemText(plan::CalendarProblem problem) {
  return problem == plan::CalendarProblem::kPerYearNotDivisor ? PlanText::kCalendarPerYear
                                                              : PlanText::kCalendarBeyondYear;
}

std::string TermText(const plan::Term& term, Language language) {
  const std::string year_text = term.years == 1 ? Fill(PlanText::kTermOneYear, language, {})
                                                : Fill(PlanText::kTermYears, language,
                                                       {{"years", std::to_string(term.years)}});
  const std::string month_text = term.months == 1 ? Fill(PlanText::kTermOneMonth, language, {})
                                                  : Fill(PlanText::kTermMonths, language,
                                                         {{"months", std::to_string(term.months)}});
  if (term.years == 0) {
    return month_text;
  }
  if (term.months == 0) {
    return year_text;
  }
  return Fill(PlanText::kTermBoth, language, {{"years", year_text}, {"months", month_text}});
}

std::string MonthText(plan::YearMonth when, Language language) {
  const std::string iso = plan::YearMonthText(when);
  // Four digits of the year in both languages; the month as two digits in
  // the ISO form, as a plain number in Japanese (2058年3月).
  const std::string month =
      language == Language::kJapanese ? std::to_string(when.month) : iso.substr(5);
  return Fill(PlanText::kYearMonth, language, {{"year", iso.substr(0, 4)}, {"month", month}});
}

}  // namespace tovel::texts
