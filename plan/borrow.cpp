#include "plan/borrow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <vector>

#include "arith/field_value.h"

namespace tovel::plan {
namespace {

// A non-negative integer of any size, in base 10^9 (least significant limb
// first, no zero limb at the top), for the few exact operations the yearly
// amount and the instalment need.
class Natural {
 public:
  Natural() = default;

  // From decimal digits (any number of them).
  explicit Natural(std::string_view digits) {
    for (std::size_t end = digits.size(); end > 0;) {
      const std::size_t begin = end >= 9 ? end - 9 : 0;
      uint32_t limb = 0;
      for (std::size_t k = begin; k < end; ++k) {
        limb = limb * 10 + static_cast<uint32_t>(digits[k] - '0');
      }
      limbs_.push_back(limb);
      end = begin;
    }
    Trim();
  }

  bool IsZero() const { return limbs_.empty(); }

  // *this *= 10^k, k >= 0.
  void ShiftUp(int64_t k) {
    if (IsZero()) {
      return;
    }
    MultiplySmall(kPowers[k % 9]);
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(k / 9), 0);
  }

  // *this = floor(*this / 10^k), k >= 0.
  void ShiftDown(int64_t k) {
    const auto whole =
        static_cast<std::size_t>(std::min<int64_t>(k / 9, static_cast<int64_t>(limbs_.size())));
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
    DivideSmall(kPowers[k % 9]);
  }

  void Multiply(const Natural& other) {
    std::vector<uint64_t> sum(limbs_.size() + other.limbs_.size() + 1, 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      uint64_t carry = 0;
      for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
        const uint64_t t = sum[i + j] + uint64_t{limbs_[i]} * other.limbs_[j] + carry;
        sum[i + j] = t % kBase;
        carry = t / kBase;
      }
      for (std::size_t k = i + other.limbs_.size(); carry != 0; ++k) {
        const uint64_t t = sum[k] + carry;
        sum[k] = t % kBase;
        carry = t / kBase;
      }
    }
    limbs_.resize(sum.size());
    for (std::size_t k = 0; k < sum.size(); ++k) {
      limbs_[k] = static_cast<uint32_t>(sum[k]);
    }
    Trim();
  }

  // *this -= other, other <= *this.
  void Subtract(const Natural& other) {
    int64_t borrow = 0;
    for (std::size_t k = 0; k < limbs_.size(); ++k) {
      int64_t t =
          int64_t{limbs_[k]} - borrow - (k < other.limbs_.size() ? int64_t{other.limbs_[k]} : 0);
      borrow = t < 0 ? 1 : 0;
      limbs_[k] = static_cast<uint32_t>(t + borrow * static_cast<int64_t>(kBase));
    }
    Trim();
  }

  // *this = floor(*this / divisor), 0 < divisor < 2^32.
  void DivideSmall(uint64_t divisor) {
    uint64_t remainder = 0;
    for (std::size_t k = limbs_.size(); k-- > 0;) {
      const uint64_t t = remainder * kBase + limbs_[k];
      limbs_[k] = static_cast<uint32_t>(t / divisor);
      remainder = t % divisor;
    }
    Trim();
  }

  int Compare(const Natural& other) const {
    if (limbs_.size() != other.limbs_.size()) {
      return limbs_.size() < other.limbs_.size() ? -1 : 1;
    }
    for (std::size_t k = limbs_.size(); k-- > 0;) {
      if (limbs_[k] != other.limbs_[k]) {
        return limbs_[k] < other.limbs_[k] ? -1 : 1;
      }
    }
    return 0;
  }

  std::string Digits() const {
    if (IsZero()) {
      return "0";
    }
    std::string text = std::to_string(limbs_.back());
    for (std::size_t k = limbs_.size() - 1; k-- > 0;) {
      const std::string limb = std::to_string(limbs_[k]);
      text.append(9 - limb.size(), '0');
      text += limb;
    }
    return text;
  }

 private:
  static constexpr uint64_t kBase = 1000000000;
  static constexpr uint64_t kPowers[9] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

  void MultiplySmall(uint64_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t t = limb * factor + carry;
      limb = static_cast<uint32_t>(t % kBase);
      carry = t / kBase;
    }
    if (carry != 0) {
      limbs_.push_back(static_cast<uint32_t>(carry));
    }
  }

  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) {
      limbs_.pop_back();
    }
  }

  std::vector<uint32_t> limbs_;
};

// An exact non-negative decimal: digits * 10^exponent, the digits without
// leading or trailing zeros (none for zero).
struct Decimal {
  std::string digits;
  int64_t exponent = 0;

  bool IsZero() const { return digits.empty(); }
  // The power of ten of the leading digit: 10^lead <= value < 10^(lead+1).
  int64_t Lead() const { return exponent + static_cast<int64_t>(digits.size()) - 1; }
};

Decimal DecimalOf(std::string digits, int64_t exponent) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return {};
  }
  const std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<int64_t>(digits.size() - 1 - last);
  return {digits.substr(first, last - first + 1), exponent};
}

Decimal DecimalOf(int64_t value) {
  return DecimalOf(std::to_string(value), 0);
}

// A strict decimal's exact value and sign (-0 is 0, not negative).
struct Signed {
  Decimal magnitude;
  bool negative;
};
Signed SignedOf(const ScannedDecimal& number) {
  Decimal d = DecimalOf(std::string(number.integer_digits) + std::string(number.fraction_digits),
                        number.exponent - static_cast<int64_t>(number.fraction_digits.size()));
  const bool negative = number.negative && !d.IsZero();
  return {std::move(d), negative};
}

// a's and b's digits as integers in units of 10^min(exponents). The
// exponents differ by little wherever this is used: both values are within
// a few thousand digits of each other.
std::pair<Natural, Natural> Aligned(const Decimal& a, const Decimal& b, int64_t& unit) {
  unit = std::min(a.exponent, b.exponent);
  Natural x(a.digits);
  Natural y(b.digits);
  x.ShiftUp(a.exponent - unit);
  y.ShiftUp(b.exponent - unit);
  return {std::move(x), std::move(y)};
}

// -1, 0 or 1 as a < b, a == b, a > b.
int Compare(const Decimal& a, const Decimal& b) {
  if (a.IsZero() || b.IsZero()) {
    return a.IsZero() == b.IsZero() ? 0 : (a.IsZero() ? -1 : 1);
  }
  if (a.Lead() != b.Lead()) {
    return a.Lead() < b.Lead() ? -1 : 1;
  }
  // Equal leads: the exponents differ by the difference of the digit counts.
  int64_t unit = 0;
  const auto [x, y] = Aligned(a, b, unit);
  return x.Compare(y);
}

// The double nearest to digits * 10^exponent (the field reader's correctly
// rounded conversion).
double NearestDouble(const Natural& digits, int64_t exponent) {
  return ParseDecimalField(digits.Digits() + "e" + std::to_string(exponent));
}

constexpr RatioBand kFlat35Bands[] = {{0, "30"}, {4000000, "35"}};
constexpr RatioRule kRules[] = {{"flat35", kFlat35Bands}};

// Where the first problem among the inputs' texts is, if any.
struct TextCheck {
  BorrowField field;
  std::string_view text;
  bool decimal;
};

}  // namespace

std::span<const RatioRule> RatioRules() {
  return kRules;
}

const RatioRule* FindRatioRule(std::string_view name) {
  for (const RatioRule& rule : kRules) {
    if (rule.name == name) {
      return &rule;
    }
  }
  return nullptr;
}

BorrowResult Borrow(const BorrowTexts& texts, BorrowUnit unit) {
  BorrowResult r;
  r.unit = unit;
  const auto refuse = [&r](BorrowProblem problem, BorrowField field) {
    r.problem = problem;
    r.field = field;
    return r;
  };

  // The texts, in the order of BorrowField; a rule's name is a ratio too.
  const RatioRule* rule = FindRatioRule(texts.ratio);
  const TextCheck checks[] = {{BorrowField::kIncome, texts.income, true},
                              {BorrowField::kRatio, texts.ratio, rule == nullptr},
                              {BorrowField::kRate, texts.rate, true},
                              {BorrowField::kPerYear, texts.per_year, false},
                              {BorrowField::kCount, texts.count, false},
                              {BorrowField::kOther, texts.other, !texts.other.empty()}};
  for (const TextCheck& c : checks) {
    if (c.field == BorrowField::kRatio && rule != nullptr) {
      continue;
    }
    if (c.field == BorrowField::kOther && texts.other.empty()) {
      continue;
    }
    std::optional<StrictProblem> problem;
    if (c.decimal) {
      problem = StrictDecimalProblem(c.text);
    } else if (StrictProblem why{}; !ReadStrictCount(c.text, why, 1)) {
      problem = why;
    }
    if (problem) {
      r.why = *problem;
      return refuse(BorrowProblem::kText, c.field);
    }
  }
  const auto exact = [](std::string_view text) {
    return SignedOf(*ScanDecimal(text, ScanMode::kStrict));
  };

  const Signed income = exact(texts.income);
  if (income.negative || income.magnitude.IsZero()) {
    return refuse(BorrowProblem::kIncomeNotPositive, BorrowField::kIncome);
  }
  if (Compare(income.magnitude, DecimalOf(int64_t{1} << 53)) > 0) {
    return refuse(BorrowProblem::kIncomeTooLarge, BorrowField::kIncome);
  }

  r.ratio_text = std::string(texts.ratio);
  if (rule != nullptr) {
    r.rule = rule->name;
    for (const RatioBand& band : rule->bands) {
      if (Compare(income.magnitude, DecimalOf(band.from_income)) >= 0) {
        r.ratio_text = std::string(band.percent);
      }
    }
  }
  const Signed ratio = exact(r.ratio_text);
  if (ratio.negative || ratio.magnitude.IsZero()) {
    return refuse(BorrowProblem::kRatioNotAbove0, BorrowField::kRatio);
  }
  if (Compare(ratio.magnitude, DecimalOf(100)) > 0) {
    return refuse(BorrowProblem::kRatioAbove100, BorrowField::kRatio);
  }

  StrictProblem unused{};
  const double rate = *ReadStrictDecimal(texts.rate, unused);
  if (rate < 0) {
    return refuse(BorrowProblem::kRateNegative, BorrowField::kRate);
  }
  if (!std::isfinite(rate)) {
    return refuse(BorrowProblem::kRateNotFinite, BorrowField::kRate);
  }

  const Signed other = texts.other.empty() ? Signed{} : exact(texts.other);
  if (other.negative) {
    return refuse(BorrowProblem::kOtherNegative, BorrowField::kOther);
  }

  // allowed = INCOME * RATIO / 100, exactly.
  Natural product(income.magnitude.digits);
  product.Multiply(Natural(ratio.magnitude.digits));
  const int64_t product_exponent = income.magnitude.exponent + ratio.magnitude.exponent - 2;
  const Decimal allowed = DecimalOf(product.Digits(), product_exponent);
  r.allowed = NearestDouble(product, product_exponent);
  if (Compare(other.magnitude, allowed) >= 0) {
    r.yearly = 0;
    return refuse(BorrowProblem::kNothingLeft, BorrowField::kOther);
  }

  // yearly = allowed - OTHER. Both allowed and every whole multiple of
  // PER-YEAR are multiples of 10^floor, where floor = min(allowed's
  // exponent, 0), so an OTHER below 10^(floor - 17) leaves the instalment
  // as 10^(floor - 17) does; and where allowed is 1 yen or more, no double
  // or midpoint between doubles lies closer than 10^(floor - 16) below it,
  // so the nearest double of yearly is the same too (below 1 yen there is
  // no instalment either way). That keeps the integers below a few
  // thousand digits however small OTHER is written.
  Decimal subtrahend = other.magnitude;
  const int64_t floor_exponent = std::min<int64_t>(allowed.exponent, 0);
  if (!subtrahend.IsZero() && subtrahend.Lead() < floor_exponent - 17) {
    subtrahend = Decimal{"1", floor_exponent - 17};
  }
  Natural yearly(allowed.digits);
  int64_t unit_exponent = allowed.exponent;
  if (!subtrahend.IsZero()) {
    Natural taken;
    std::tie(yearly, taken) = Aligned(allowed, subtrahend, unit_exponent);
    yearly.Subtract(taken);
  }
  r.yearly = NearestDouble(yearly, unit_exponent);

  // instalment = floor(yearly / PER-YEAR), in whole yen.
  Natural installment = yearly;
  if (unit_exponent >= 0) {
    installment.ShiftUp(unit_exponent);
  } else {
    installment.ShiftDown(-unit_exponent);
  }
  const int32_t per_year = *ReadStrictCount(texts.per_year, unused, 1);
  installment.DivideSmall(static_cast<uint64_t>(per_year));
  if (installment.IsZero()) {
    return refuse(BorrowProblem::kBelowOneYen, BorrowField::kLoan);
  }
  // At most INCOME, so at most 2^53: exact as a double.
  const std::string installment_text = installment.Digits();
  r.installment = ParseDecimalField(installment_text);

  r.principal = Principal({installment_text, texts.rate, texts.per_year, texts.count});
  const double principal = r.principal.amount.value;
  if (!std::isfinite(principal)) {
    return refuse(BorrowProblem::kNotFinite, BorrowField::kLoan);
  }
  if (principal > kMaxBorrowYen) {
    return refuse(BorrowProblem::kTooLarge, BorrowField::kLoan);
  }
  r.borrowable = TruncateToUnit(principal, unit);
  return r;
}

double TruncateToUnit(double amount, BorrowUnit unit) {
  // Up to 2^53 the whole yen and the remainder are exact doubles.
  const double whole = std::floor(amount);
  return whole - std::fmod(whole, static_cast<double>(unit));
}

}  // namespace tovel::plan
