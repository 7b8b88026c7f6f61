// Results decided by the ranges of S and B, against the x87 unit pass by pass,
// at counts placed around the edges where the outcome changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "arith/level_payment.h"
#include "tests/oracles/loop_reference.h"

namespace tovel {
namespace {

using reference::Show;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
const double kNaN = wide::DefaultNaN();
const double kPositiveNaN = std::bit_cast<double>(uint64_t{0x7FF8000000000000});
const double kSignallingNaN = std::bit_cast<double>(uint64_t{0xFFF4000000000001});

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

// Amounts that the results treat alike whatever S and B are, short of their
// classes: they never cost a full loop.
const std::vector<double> kSpecial = {0.0, -0.0, kInf, -kInf, kNaN, kPositiveNaN, kSignallingNaN};
// Finite ones, which cost a full loop wherever the result is not decided.
const std::vector<double> kFinite = {100, -100, 5e-324, -2.5e-320, 1.7976931348623157e308, -1e300};
const std::vector<double> kOrdinary = {100};

enum class Edge {
  kFactorDoubleZero,      // |B| falls below 2^-1075: double(B) = 0 (|b| < 1)
  kFactorDoubleInfinite,  // |B| reaches 2^1024 (|b| > 1)
  kSumInfinite,           // S reaches 2^16384 (b > 1)
  kFactorInfinite,        // |B| reaches 2^16384 (|b| > 1)
  kQuotientInfinite,      // |S * amount / B| reaches 2^1024, amount 1 or 5e-324 (|b| < 1)
};

struct Loan {
  const char* name;
  double rate;  // % a year, one repayment a year: b = rate / 100 + 1
  std::vector<Edge> edges;
};

// A count, and the amounts to try with each formula there.
struct Probe {
  int32_t count;
  std::vector<double> installment;
  std::vector<double> principal;
};

// About where the edge lies (this only aims the counts; the results come from
// the x87 unit), and the passes per binade.
double EdgeCount(Edge edge, double b, double amount, double& per_binade) {
  const double a = std::fabs(b);
  const double l = std::fabs(std::log2(a));
  per_binade = 1 / l;
  const double log_sum = b > 0 ? -std::log2(std::fabs(a - 1)) : -1;  // S ~ 1 / |1 - b|
  switch (edge) {
    case Edge::kFactorDoubleZero:
      return 1075 / l;
    case Edge::kFactorDoubleInfinite:
      return 1024 / l;
    case Edge::kSumInfinite:
      return (16384 - log_sum) / l;
    case Edge::kFactorInfinite:
      return 16384 / l;
    case Edge::kQuotientInfinite:
      return (1024 - std::log2(amount) - log_sum) / l;
  }
  return 0;
}

// Counts in passes of a binade around the edge (a bound one binade too
// optimistic fails within the binade before it), and a few anywhere within
// 10 %.
std::vector<int32_t> CountsAround(double edge, double per_binade, bool dense,
                                  std::mt19937_64& rng) {
  std::vector<double> offsets = {-0.5, 0.1, 0.9};
  if (dense) {
    offsets.insert(offsets.end(),
                   {-3, -1.5, -1, -0.9, -0.7, -0.3, -0.1, -0.02, 0, 0.02, 0.3, 0.5, 1.5});
  }
  std::vector<int32_t> counts;
  for (const double f : offsets) {
    counts.push_back(static_cast<int32_t>(std::llround(edge + f * per_binade)));
  }
  for (int i = 0; i < (dense ? 4 : 1); ++i) {
    const double r = std::uniform_real_distribution<double>(-0.1, 0.1)(rng);
    counts.push_back(static_cast<int32_t>(std::llround(edge * (1 + r))));
  }
  return counts;
}

std::vector<double> Join(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<double> all = x;
  all.insert(all.end(), y.begin(), y.end());
  return all;
}

// Each edge with the formula that it decides; the finite amounts only where
// they are cheap enough.
std::vector<Probe> Plan(const Loan& loan, bool dense, std::mt19937_64& rng) {
  const double b = loan.rate / 100 + 1;
  const std::vector<double> finite = dense ? kFinite : kOrdinary;
  std::vector<Probe> plan;
  for (const Edge edge : loan.edges) {
    for (const double amount : {1.0, 5e-324}) {
      if ((edge != Edge::kQuotientInfinite && amount != 1) || (!dense && amount != 1)) {
        continue;
      }
      std::vector<double> installment;
      std::vector<double> principal;
      switch (edge) {
        case Edge::kFactorDoubleZero:
        case Edge::kFactorDoubleInfinite:
          installment = Join(kSpecial, finite);
          break;
        case Edge::kSumInfinite:
          installment = Join(kSpecial, finite);
          principal = dense ? Join(kSpecial, finite) : kSpecial;
          break;
        case Edge::kFactorInfinite:
          installment = Join(kSpecial, finite);
          principal = Join(kSpecial, finite);
          break;
        case Edge::kQuotientInfinite:
          principal = Join(
              kSpecial, dense ? std::vector<double>{amount, -amount} : std::vector<double>{amount});
          break;
      }
      double per_binade;
      const double at = EdgeCount(edge, b, amount, per_binade);
      for (const int32_t count : CountsAround(at, per_binade, dense, rng)) {
        if (count > 0) {
          plan.push_back({count, installment, principal});
        }
      }
    }
  }
  std::sort(plan.begin(), plan.end(),
            [](const Probe& x, const Probe& y) { return x.count < y.count; });
  return plan;
}

void ExpectLoanMatchesX87(const Loan& loan, bool dense, uint64_t seed) {
  std::mt19937_64 rng(seed);
  reference::X87March march(loan.rate / 100 + 1);  // b as the product computes it
  int failures = 0;
  for (const Probe& probe : Plan(loan, dense, rng)) {
    const internal::DiscountState st = march.At(probe.count);
    auto check = [&](const char* what, double got, double want, double amount) {
      if (Bits(got) == Bits(want) || ++failures > 10) {
        return;
      }
      ADD_FAILURE() << loan.name << ", count " << probe.count << ", " << what << " for "
                    << Show(amount) << ": " << Show(got) << ", x87 " << Show(want) << " ("
                    << reference::Show(st) << ")";
    };
    for (const double amount : probe.installment) {
      check("instalment", ComputeInstallment(amount, loan.rate, 1, probe.count).amount,
            reference::X87Installment(st, amount), amount);
    }
    for (const double amount : probe.principal) {
      check("principal", ComputePrincipal(amount, loan.rate, 1, probe.count).amount,
            reference::X87Principal(st, amount), amount);
    }
  }
}

const std::vector<Edge> kRising = {Edge::kFactorDoubleInfinite, Edge::kSumInfinite,
                                   Edge::kFactorInfinite};
const std::vector<Edge> kFalling = {Edge::kFactorDoubleZero, Edge::kQuotientInfinite};

// Rates whose edges lie within some ten million passes.
TEST(DecidedByRangeTest, EdgesMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  const Loan loans[] = {
      {"d = 4e-2", 4, kRising},
      {"d = 1e-2", 1, kRising},
      {"d = 3e-3", 0.3, kRising},
      {"d = 1e-3", 0.1, kRising},
      {"d = -4e-2", -4, kFalling},
      {"d = -1e-2", -1, kFalling},
      {"d = -3e-3", -0.3, kFalling},
      {"d = -1e-3", -0.1, kFalling},
      {"d = -2e-4", -0.02, kFalling},
      // b near -1: |B| as for |b|, S alternating.
      {"b = -1.003", -200.3, kRising},
      {"b = -0.997", -199.7, kFalling},
      {"b = -1.04", -204, kRising},
      {"b = -0.96", -196, kFalling},
  };
  uint64_t seed = 1;
  for (const Loan& loan : loans) {
    ExpectLoanMatchesX87(loan, true, seed++);
  }
}

// The same for smaller rates, with edges up to a billion passes away (the
// largest count has a test of its own).
TEST(DecidedByRangeLongTest, EdgesMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  const Loan loans[] = {
      {"d = 1e-4", 1e-2, kRising},
      {"d = 1e-5", 1e-3, kRising},
      {"d = -1e-5", -1e-3, kFalling},
      {"d = -1e-6", -1e-4, kFalling},
  };
  uint64_t seed = 100;
  for (const Loan& loan : loans) {
    ExpectLoanMatchesX87(loan, false, seed++);
  }
}

// Amounts that put S * amount / B within a hair of 2^1024 at the last pass,
// inside the slack of the bounds at the start: the loop runs on and checks
// again as the slack shrinks.
TEST(DecidedByRangeTest, QuotientAtTheEdgeMatchesX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  const struct {
    double rate;
    int32_t count;
  } loans[] = {{-1, 80'000}, {-1, 120'000}, {-0.1, 800'000}};
  int failures = 0;
  for (const auto& loan : loans) {
    const internal::DiscountState st = reference::X87March(loan.rate / 100 + 1).At(loan.count);
    // S / B as m 2^e; the amount 2^1024 / (S / B), nudged.
    const wide::WideFloat ratio = x87::Apply(x87::Op::kDiv, st.sum, st.factor);
    for (const double eps : {-0x1p-30, -0x1p-45, 0.0, 0x1p-45, 0x1p-30}) {
      double amount = std::ldexp((1 + eps) / ratio.m, 1024 - ratio.e);
      amount = std::nextafter(std::nextafter(amount, 0), 0);
      for (int step = 0; step < 5; ++step, amount = std::nextafter(amount, kInf)) {
        const double want = reference::X87Principal(st, amount);
        const double got = ComputePrincipal(amount, loan.rate, 1, loan.count).amount;
        if (Bits(got) != Bits(want) && ++failures <= 5) {
          ADD_FAILURE() << "rate " << loan.rate << ", count " << loan.count << ", amount "
                        << Show(amount) << ": " << Show(got) << ", x87 " << Show(want);
        }
      }
    }
  }
}

// The results at the largest count for the smallest |d| whose results the
// ranges decide from the first pass: the x87 unit runs the whole loop.
TEST(DecidedByRangeLongTest, LargestCountMatchesX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  // d > 0: double(B) is infinite, S * amount / B about amount / d. d < 0:
  // double(B) is zero, and S * amount / B overflows unless the amount is tiny.
  const std::vector<double> ordinary = {100, -100, 1.7976931348623157e308, -1e300};
  const struct {
    double rate;
    std::vector<double> installment;
    std::vector<double> principal;
  } cases[] = {{4e-5, Join(kSpecial, kFinite), kSpecial},
               {-4e-5, Join(kSpecial, kFinite), Join(kSpecial, ordinary)}};
  for (const auto& c : cases) {
    const internal::DiscountState st = reference::X87March(c.rate / 100 + 1).At(kMaxCount);
    for (const double amount : c.installment) {
      EXPECT_EQ(Bits(ComputeInstallment(amount, c.rate, 1, kMaxCount).amount),
                Bits(reference::X87Installment(st, amount)))
          << c.rate << " " << Show(amount);
    }
    for (const double amount : c.principal) {
      EXPECT_EQ(Bits(ComputePrincipal(amount, c.rate, 1, kMaxCount).amount),
                Bits(reference::X87Principal(st, amount)))
          << c.rate << " " << Show(amount);
    }
  }
}

}  // namespace
}  // namespace tovel
