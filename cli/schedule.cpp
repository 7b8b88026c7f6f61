#include "cli/schedule.h"

#include <cmath>
#include <numeric>

#include "arith/field_value.h"
#include "arith/wide_float.h"
#include "cli/exact_sum.h"

namespace tovel::cli {
namespace {

// Every NaN as the calculator's default NaN, so that rows read the same on
// every processor (they differ in the NaN an invalid operation gives).
double Canonical(double v) {
  return std::isnan(v) ? wide::DefaultNaN() : v;
}

// a * b for 64-bit integers: the high and low halves of the 128-bit product.
void Multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  constexpr uint64_t kMask = 0xFFFFFFFFu;
  const uint64_t a0 = a & kMask, a1 = a >> 32;
  const uint64_t b0 = b & kMask, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & kMask) + (p10 & kMask);
  low = (middle << 32) | (p00 & kMask);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// value *= factor, or false when the product needs more than 64 bits.
bool MultiplyInPlace(uint64_t& value, uint64_t factor) {
  uint64_t high = 0;
  uint64_t low = 0;
  Multiply(value, factor, high, low);
  value = low;
  return high == 0;
}

// fraction *= prime (2 or 5), cancelling against the denominator first.
bool ScaleUp(internal::Fraction& f, uint64_t prime) {
  if (f.denominator % prime == 0) {
    f.denominator /= prime;
    return true;
  }
  return MultiplyInPlace(f.numerator, prime);
}

// fraction /= prime (2 or 5), cancelling against the numerator first.
bool ScaleDown(internal::Fraction& f, uint64_t prime) {
  if (f.numerator % prime == 0) {
    f.numerator /= prime;
    return true;
  }
  return MultiplyInPlace(f.denominator, prime);
}

// Powers of ten beyond which a nonzero rate cannot fit 64-bit parts.
constexpr int64_t kMaxDecimalShift = 60;

}  // namespace

namespace internal {

std::optional<uint64_t> MulDivFloor(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t high = 0;
  uint64_t low = 0;
  Multiply(a, b, high, low);
  if (high == 0) {
    return low / c;
  }
  if (high >= c) {
    return std::nullopt;  // the quotient needs more than 64 bits
  }
  // Long division of (high, low) by c, one bit at a time; the remainder
  // stays below c, and a bit shifted out of it means it exceeded 2^64 > c.
  uint64_t remainder = high;
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool overflow = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((low >> bit) & 1);
    quotient <<= 1;
    if (overflow || remainder >= c) {
      remainder -= c;
      quotient |= 1;
    }
  }
  return quotient;
}

std::optional<Fraction> PeriodRate(std::string_view rate_text, int32_t per_year) {
  const std::optional<ScannedDecimal> number = ScanDecimal(rate_text, ScanMode::kStrict);
  if (!number) {
    return std::nullopt;
  }
  // The mantissa's digits without the point and without leading zeros;
  // trailing zeros are held back and become a power of ten.
  uint64_t mantissa = 0;
  int significant = 0;
  int64_t shift = number->exponent - static_cast<int64_t>(number->fraction_digits.size());
  int64_t trailing_zeros = 0;
  for (std::string_view part : {number->integer_digits, number->fraction_digits}) {
    for (char c : part) {
      if (c == '0') {
        if (significant > 0) {
          ++trailing_zeros;  // kept aside until a nonzero digit follows
        }
        continue;
      }
      // Zeros held back become digits now that a nonzero digit follows.
      for (; trailing_zeros > 0; --trailing_zeros) {
        if (++significant > 19) {
          return std::nullopt;
        }
        mantissa *= 10;
      }
      if (++significant > 19) {
        return std::nullopt;
      }
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  shift += trailing_zeros;
  if (mantissa == 0) {
    return Fraction{0, 1};
  }
  if (shift > kMaxDecimalShift || shift < -kMaxDecimalShift) {
    return std::nullopt;
  }
  Fraction f{mantissa, static_cast<uint64_t>(per_year) * 100};
  for (int64_t k = 0; k < shift; ++k) {
    if (!ScaleUp(f, 2) || !ScaleUp(f, 5)) {
      return std::nullopt;
    }
  }
  for (int64_t k = 0; k > shift; --k) {
    if (!ScaleDown(f, 2) || !ScaleDown(f, 5)) {
      return std::nullopt;
    }
  }
  const uint64_t divisor = std::gcd(f.numerator, f.denominator);
  return Fraction{f.numerator / divisor, f.denominator / divisor};
}

}  // namespace internal

std::optional<ScheduleTotals> RunExactSchedule(const Loan& loan, RowSink& sink) {
  const double rate = loan.annual_rate / (static_cast<double>(loan.per_year) * 100.0);
  const double installment = loan.installment;
  ExactSum repaid;
  ExactSum interest;
  ExactSum principal;
  double balance = loan.principal;
  for (int32_t k = 1;; ++k) {
    ScheduleRow row;
    row.number = k;
    row.interest = Canonical(balance * rate);
    if (k < loan.count) {
      row.installment = installment;
      row.principal = Canonical(installment - row.interest);
      row.balance = Canonical(balance - row.principal);
    } else {
      row.principal = balance;
      row.installment = Canonical(balance + row.interest);
      row.balance = 0.0;
    }
    balance = row.balance;
    repaid.Add(row.installment);
    interest.Add(row.interest);
    principal.Add(row.principal);
    if (!sink.Row(row)) {
      return std::nullopt;
    }
    if (k == loan.count) {
      break;
    }
  }
  return ScheduleTotals{repaid.Rounded(), interest.Rounded(), principal.Rounded()};
}

std::optional<YenFloorSchedule> YenFloorSchedule::Make(const Loan& loan, YenFloorProblem* problem) {
  const double p = loan.principal;
  if (!(p >= 0) || p != std::floor(p) || p > static_cast<double>(kMaxExactYen)) {
    *problem = YenFloorProblem::kPrincipalNotWholeYen;
    return std::nullopt;
  }
  if (loan.annual_rate < 0) {
    *problem = YenFloorProblem::kRateNegative;
    return std::nullopt;
  }
  if (!std::isfinite(loan.installment)) {
    *problem = YenFloorProblem::kNotFinite;
    return std::nullopt;
  }
  // Both are now non-negative: A is P * B / S with P, B, S >= 0.
  if (loan.installment > static_cast<double>(kMaxExactYen)) {
    *problem = YenFloorProblem::kTooLarge;
    return std::nullopt;
  }
  const std::optional<internal::Fraction> rate =
      internal::PeriodRate(loan.rate_text, loan.per_year);
  if (!rate) {
    *problem = YenFloorProblem::kRateTooPrecise;
    return std::nullopt;
  }
  YenFloorSchedule s;
  s.principal_ = static_cast<int64_t>(p);
  s.installment_ = static_cast<int64_t>(std::floor(loan.installment));
  s.count_ = loan.count;
  s.numerator_ = rate->numerator;
  s.denominator_ = rate->denominator;
  const std::optional<uint64_t> first =
      internal::MulDivFloor(static_cast<uint64_t>(s.principal_), s.numerator_, s.denominator_);
  if (!first || *first > static_cast<uint64_t>(s.installment_)) {
    *problem = YenFloorProblem::kInterestNotCovered;
    return std::nullopt;
  }
  s.first_interest_ = static_cast<int64_t>(*first);
  // Every instalment but the last is floor(A); the last is at most the
  // principal plus one more interest, itself at most floor(A). So every
  // amount and sum is at most COUNT * floor(A) + PRINCIPAL.
  if (s.installment_ > 0 && (kMaxExactYen - s.principal_) / s.installment_ < loan.count) {
    *problem = YenFloorProblem::kTooLarge;
    return std::nullopt;
  }
  return s;
}

// floor(balance * rate) exactly; balance <= PRINCIPAL keeps it at most the
// first period's interest, which Make() computed.
int64_t YenFloorSchedule::Interest(int64_t balance) const {
  return static_cast<int64_t>(
      *internal::MulDivFloor(static_cast<uint64_t>(balance), numerator_, denominator_));
}

std::optional<ScheduleTotals> YenFloorSchedule::Run(RowSink& sink) const {
  int64_t balance = principal_;
  int64_t repaid = 0;
  int64_t interest_sum = 0;
  int64_t principal_sum = 0;
  for (int32_t k = 1;; ++k) {
    // The interest never exceeds the instalment: the balance only falls.
    const int64_t interest = Interest(balance);
    int64_t installment = installment_;
    int64_t principal = installment_ - interest;
    if (k == count_ || principal >= balance) {
      principal = balance;
      installment = balance + interest;
    }
    balance -= principal;
    repaid += installment;
    interest_sum += interest;
    principal_sum += principal;
    const ScheduleRow row{k, static_cast<double>(installment), static_cast<double>(interest),
                          static_cast<double>(principal), static_cast<double>(balance)};
    if (!sink.Row(row)) {
      return std::nullopt;
    }
    if (balance == 0) {
      break;
    }
  }
  return ScheduleTotals{static_cast<double>(repaid), static_cast<double>(interest_sum),
                        static_cast<double>(principal_sum)};
}

}  // namespace tovel::cli
