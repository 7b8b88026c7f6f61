// tovel-calc's two answers against an independent reference of the dialog's
// (exact decimal reading, the x87 unit at 53-bit precision, exact amount
// texts): on the command-case table and on random cases aimed at the hard
// classes. The command line must give the
// commands' texts byte for byte for every text it accepts, and refuse
// exactly the texts outside the strict grammar (stated here on its own, as
// regular expressions).
// TOVEL_TEST_SEED=<number> replays or varies the random cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "arith/level_payment.h"
#include "calc_program.h"
#include "calculator_cases.h"
#include "command_cases.h"
#include "json.h"
#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/nearest_double.h"
#include "tests/oracles/x87_oracle.h"

namespace tovel::test {
namespace {

// The four inputs of one command, as field texts.
struct Inputs {
  std::string amount;  // principal (payment) or instalment (principal)
  std::string rate;
  std::string per_year;
  std::string count;
};

// The command line's grammar, independently of the program: a decimal is
// the field grammar's number with nothing around it, at most 1023 bytes; a
// count is an unsigned whole number up to 2^31 - 1 ("-0" is zero).
bool StrictDecimal(const std::string& text) {
  static const std::regex kDecimal(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eEdD][+-]?[0-9]+)?)");
  return text.size() <= 1023 && std::regex_match(text, kDecimal);
}
bool StrictCount(const std::string& text) {
  static const std::regex kCount(R"(\+?0*([0-9]{0,10})|-0+)");
  std::smatch m;
  if (!std::regex_match(text, m, kCount) || text == "+" || text.empty()) {
    return false;
  }
  const std::string digits = m[1].str();
  return digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
}
bool StrictlyAccepted(const Inputs& in) {
  return StrictDecimal(in.amount) && StrictDecimal(in.rate) && StrictCount(in.per_year) &&
         StrictCount(in.count);
}

// What the dialog shows for these inputs, worked out without the program's
// code: each text read as the nearest double by exact decimal arithmetic, the
// counts as plain integers, the arithmetic done by the x87 unit at 53-bit
// precision, and the amount texts built from the results' exact decimal
// values. Only for strictly accepted inputs, whose forms are few.
struct Answer {
  std::string amount_text;
  std::string total_text;
  LoanResult values;
};

// A strict decimal in the plain form the exact reader takes:
// [-]digits[.digits][e[-]digits].
std::string PlainDecimal(const std::string& text) {
  std::string plain;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i] == '-') {
      plain += '-';
    }
    ++i;
  }
  if (text[i] == '.') {
    plain += '0';
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      if (plain.back() == '.') {
        plain.pop_back();
      }
      plain += 'e';
      if (text[i + 1] == '+') {
        ++i;
      }
      continue;
    }
    plain += c;
  }
  if (plain.back() == '.') {
    plain.pop_back();
  }
  return plain;
}

// Amount text: the exact reference for finite values; the markers for
// infinities and NaNs ("1.#J" for infinities and the default NaN, "1.#R"
// for other quiet NaNs, "1.#T" for signalling ones, "-" by the sign bit).
std::string OracleAmountText(double value) {
  if (std::isfinite(value)) {
    return ReferenceAmountText(value);
  }
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const char* marker = std::isinf(value) || bits == 0xFFF8000000000000 ? "1.#J"
                       : (bits & (uint64_t{1} << 51)) != 0             ? "1.#R"
                                                                       : "1.#T";
  return (bits >> 63 != 0 ? "-" : "") + std::string(marker);
}

Answer DialogAnswer(bool payment, const Inputs& in) {
  // Each case asks twice (plain and JSON), and the largest counts cost the
  // reference seconds: the last answer is kept.
  static std::tuple<bool, std::string, std::string, std::string, std::string> last_key;
  static Answer last;
  const auto key = std::make_tuple(payment, in.amount, in.rate, in.per_year, in.count);
  if (key == last_key && !last.amount_text.empty()) {
    return last;
  }
  const double amount = ReferenceDecimal(PlainDecimal(in.amount));
  const double rate = ReferenceDecimal(PlainDecimal(in.rate));
  const auto count_of = [](const std::string& text) {
    return static_cast<int32_t>(std::stoll(text[0] == '+' ? text.substr(1) : text));
  };
  Answer a;
  a.values = payment ? x87::Installment(amount, rate, count_of(in.per_year), count_of(in.count))
                     : x87::Principal(amount, rate, count_of(in.per_year), count_of(in.count));
  a.amount_text = OracleAmountText(a.values.amount);
  a.total_text = OracleAmountText(a.values.total);
  last_key = key;
  last = a;
  return a;
}

std::vector<std::string> Args(bool payment, const Inputs& in) {
  return {payment ? "payment" : "principal", in.amount, in.rate, in.per_year, in.count};
}

// A JSON value: the same double (NaN for NaN), in a text that reads back
// correctly rounded as that double and is no longer than the 17 significant
// digits that always read back.
void ExpectJsonValue(const Json& amount, double expected, const std::string& what) {
  const std::optional<double> value = AmountValue(amount);
  ASSERT_TRUE(value.has_value()) << what;
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(*value)) << what;
    return;
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(*value), std::bit_cast<uint64_t>(expected))
      << what << ": " << amount["value"].text;
  if (std::isfinite(expected)) {
    char seventeen[40];
    std::snprintf(seventeen, sizeof seventeen, "%.17g", expected);
    EXPECT_LE(amount["value"].text.size(), std::strlen(seventeen))
        << what << ": " << amount["value"].text;
  }
}

// One command line of a test: which answer, its inputs, plain or --json,
// and where the shared table states it, the plain output it must give.
struct Ask {
  std::string trace;
  bool payment = true;
  Inputs in;
  bool json = false;
  std::string table_out;
};

std::vector<std::string> AskArgs(const Ask& ask) {
  std::vector<std::string> args = Args(ask.payment, ask.in);
  if (ask.json) {
    args.push_back("--json");
  }
  return args;
}

// Plain output: the two texts of the command, one per line.
void ExpectPlainAnswer(const Ask& ask, const RunResult& r) {
  const std::vector<std::string> args = AskArgs(ask);
  if (!StrictlyAccepted(ask.in)) {
    EXPECT_TRUE(r.exited && r.status == 2 && r.out.empty() && !r.err.empty()) << Describe(args, r);
    return;
  }
  const Answer a = DialogAnswer(ask.payment, ask.in);
  EXPECT_TRUE(r.exited && r.status == 0 && r.err.empty()) << Describe(args, r);
  EXPECT_EQ(r.out, a.amount_text + "\n" + a.total_text + "\n") << Describe(args, r);
  if (!ask.table_out.empty()) {
    EXPECT_EQ(r.out, ask.table_out) << Describe(args, r);
  }
}

// --json: valid JSON holding the command's texts and the doubles behind them.
void ExpectJsonAnswer(const Ask& ask, const RunResult& r) {
  const std::vector<std::string> args = AskArgs(ask);
  if (!StrictlyAccepted(ask.in)) {
    EXPECT_TRUE(r.exited && r.status == 2 && r.out.empty() && !r.err.empty()) << Describe(args, r);
    return;
  }
  ASSERT_TRUE(r.exited && r.status == 0 && r.err.empty()) << Describe(args, r);
  ASSERT_EQ(r.out.back(), '\n') << Describe(args, r);
  const std::optional<Json> json = ParseJson(r.out);
  ASSERT_TRUE(json.has_value()) << "not JSON: " << Describe(args, r);
  const Answer a = DialogAnswer(ask.payment, ask.in);
  const Json& amount = (*json)[ask.payment ? "instalment" : "principal"];
  const Json& total = (*json)["total"];
  EXPECT_EQ(json->keys.size(), 2u) << Describe(args, r);
  EXPECT_EQ(amount["text"].text, a.amount_text) << Describe(args, r);
  EXPECT_EQ(total["text"].text, a.total_text) << Describe(args, r);
  ExpectJsonValue(amount, a.values.amount, Describe(args, r));
  ExpectJsonValue(total, a.values.total, Describe(args, r));
}

// Runs every ask (RunCalcMany: one batch, a sample as programs) and checks
// each in order; with stop_at_failure, only up to the first that fails.
void ExpectAnswers(const std::vector<Ask>& asks, bool stop_at_failure = false) {
  std::vector<std::vector<std::string>> runs;
  for (const Ask& ask : asks) {
    runs.push_back(AskArgs(ask));
  }
  const std::vector<RunResult> results = RunCalcMany(runs);
  for (std::size_t k = 0; k < asks.size(); ++k) {
    SCOPED_TRACE(asks[k].trace);
    if (asks[k].json) {
      ExpectJsonAnswer(asks[k], results[k]);
    } else {
      ExpectPlainAnswer(asks[k], results[k]);
    }
    if (stop_at_failure && ::testing::Test::HasFailure()) {
      break;  // one case shows the fault; the rest would repeat it
    }
  }
}

// The table every front end shares: each press as a command line, with the
// texts the fields hold at that press. Where the command line accepts the
// texts, its answer is also the one the table states.
TEST(AnswersTest, SharedCommandCases) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "the reference needs an x87 unit";
  }
  std::vector<Ask> asks;
  for (const cases::CommandCase& c : cases::kCommandCases) {
    const cases::Fields* before = &c.before;
    for (const cases::Step* step : {&c.first, &c.then}) {
      if (step->command == cases::Command::kNone) {
        break;
      }
      const bool payment = step->command == cases::Command::kPayment;
      const Inputs in{payment ? before->principal : before->installment, before->rate,
                      before->per_year, before->count};
      const char* amount = payment ? step->want.installment : step->want.principal;
      asks.push_back(
          {c.name, payment, in, false, std::string(amount) + "\n" + step->want.total + "\n"});
      asks.push_back({c.name, payment, in, true, ""});
      before = &step->want;
    }
  }
  ExpectAnswers(asks);
}

TEST(AnswersTest, CommandLineCases) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "the reference needs an x87 unit";
  }
  std::vector<Ask> asks;
  for (const auto& c : local::kCommandCases) {
    const Inputs payment{c.principal, c.rate, c.per_year, c.count};
    const Inputs principal{c.installment, c.rate, c.per_year, c.count};
    for (const bool json : {false, true}) {
      asks.push_back({c.name, true, payment, json, ""});
    }
    for (const bool json : {false, true}) {
      asks.push_back({c.name, false, principal, json, ""});
    }
  }
  ExpectAnswers(asks);
}

// The shape of both outputs, as a script sees them.
TEST(AnswersTest, KnownOutputs) {
  EXPECT_EQ(RunCalc({"payment", "100", "12", "12", "2"}).out, "50.75\n101.50\n");
  EXPECT_EQ(RunCalc({"principal", "8.61", "6", "12", "12"}).out, "100.04\n103.32\n");
  EXPECT_EQ(RunCalc({"payment", "100", "12", "12", "2", "--json"}).out,
            R"({"instalment":{"text":"50.75","value":50.75124378109454},)"
            R"("total":{"text":"101.50","value":101.50248756218907}})"
            "\n");
  // Infinite instalment, 0 times infinity: JSON has no number for either.
  EXPECT_EQ(RunCalc({"payment", "100", "12", "12", "0", "--json"}).out,
            R"({"instalment":{"text":"1.#J","value":"Infinity"},)"
            R"("total":{"text":"-1.#J","value":"NaN"}})"
            "\n");
}

uint64_t Seed() {
  const char* text = std::getenv("TOVEL_TEST_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 20261218;
}

// Random inputs, mostly from the classes where results are delicate: cent
// ties, amounts near the ends of the double range, non-finite results, and
// very large counts at rates that leave the range fast (or at rate zero),
// where the loop ends early, so that the run stays short.
class InputGenerator {
 public:
  explicit InputGenerator(uint64_t seed) : rng_(seed) {}

  Inputs Next() {
    Inputs in;
    in.per_year = PerYear();
    const int kind = Uniform(0, 9);
    if (kind == 0) {
      // Cent ties: with rate 0 and one repayment, the answers are the amount.
      in.amount = Digits(Uniform(1, 12)) + "." + Digits(2) + "5";
      in.rate = "0";
      in.count = "1";
    } else if (kind == 1) {
      in.amount = Mantissa() + "e" + std::to_string(Uniform(280, 330));  // huge, or infinite
      in.rate = Rate();
      in.count = std::to_string(Uniform(0, 400));
    } else if (kind == 2) {
      in.amount = Mantissa() + "e-" + std::to_string(Uniform(290, 340));  // tiny, subnormal, zero
      in.rate = Rate();
      in.count = std::to_string(Uniform(0, 400));
    } else if (kind == 3) {
      // Large counts: a rate that leaves the wide range quickly, or zero.
      in.amount = Amount();
      in.per_year = std::to_string(Uniform(1, 12));
      const int ratio = Uniform(50, 100000);  // percent per period
      in.rate = Chance(25) ? "0" : std::to_string(ratio * std::stoi(in.per_year));
      // The reference runs every pass (a second for each 10^9): counts stay
      // in the tens of millions but for a few up to the largest.
      in.count =
          std::to_string(Chance(4) ? Uniform(1000000000, INT32_MAX) : Uniform(100000, 20000000));
    } else if (kind == 4) {
      // Non-finite results: no repayments, or no repayments a year.
      in.amount = Amount();
      in.rate = Rate();
      if (Chance(50)) {
        in.count = "0";
      } else {
        in.per_year = "0";
        in.count = std::to_string(Uniform(1, 3));
      }
    } else {
      in.amount = Amount();
      in.rate = Rate();
      in.count = std::to_string(Chance(20) ? Uniform(1, 3) : Uniform(1, 600));
    }
    if (Chance(5)) {
      Mutate(in);  // outside the strict grammar, mostly
    }
    return in;
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }
  std::string Digits(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
      s += static_cast<char>('0' + Uniform(0, 9));
    }
    return s;
  }
  std::string Mantissa() { return std::to_string(Uniform(1, 9)) + "." + Digits(Uniform(0, 17)); }
  // A typical amount in any of the number forms the fields read.
  std::string Amount() {
    std::string sign = Chance(10) ? "-" : (Chance(5) ? "+" : "");
    switch (Uniform(0, 5)) {
      case 0:
        return sign + Digits(Uniform(1, 9));
      case 1:
        return sign + Digits(Uniform(1, 9)) + "." + Digits(Uniform(0, 4));
      case 2:
        return sign + "." + Digits(Uniform(1, 6));
      case 3:
        return sign + Mantissa() + "eEdD"[Uniform(0, 3)] + (Chance(50) ? "-" : "+") +
               std::to_string(Uniform(0, 20));
      case 4:
        return sign + "0" + Digits(Uniform(1, 6)) + ".";
      default:
        return sign + std::to_string(Uniform(1, 999)) + "0000000";
    }
  }
  std::string Rate() {
    switch (Uniform(0, 6)) {
      case 0:
        return "0";
      case 1:
        return "-" + std::to_string(Uniform(0, 20)) + "." + Digits(Uniform(0, 3));
      case 2:
        return std::to_string(Uniform(100, 1000000));
      case 3:
        return Mantissa() + "e" + std::to_string(Uniform(290, 320));
      default:
        return std::to_string(Uniform(0, 20)) + "." + Digits(Uniform(0, 4));
    }
  }
  std::string PerYear() {
    static const char* const kCommon[] = {"1",  "2",   "4",   "12",  "12",       "12",
                                          "52", "365", "+12", "012", "42949673", "2147483647"};
    return Chance(90) ? kCommon[Uniform(0, 11)] : std::to_string(Uniform(1, 1000000));
  }
  void Mutate(Inputs& in) {
    std::string* fields[] = {&in.amount, &in.rate, &in.per_year, &in.count};
    std::string& f = *fields[Uniform(0, 3)];
    static const char* const kJunk[] = {",000", " ", "%", "e", "e+", ".5.", "\xEF\xBC\x91", "x"};
    const std::string junk = kJunk[Uniform(0, 7)];
    f = Chance(50) ? f + junk : junk + f;
  }

  std::mt19937_64 rng_;
};

// The random cases in shards, so that CTest runs them in parallel. Under
// Wine and the emulators every 7th run is a start of the program as well
// as a run in the batch (kProcessEvery), each costing about 60 ms under
// Wine, 50 ms under node and 20 ms under qemu: fewer cases there.
#if defined(_WIN32) || defined(TOVEL_CALC_EMULATOR)
constexpr int kRandomCases = 200;
#else
constexpr int kRandomCases = 2000;
#endif
constexpr int kShards = 4;

class RandomAnswersTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomAnswersTest, AgreeWithTheReference) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "the reference needs an x87 unit";
  }
  const int shard = GetParam();
  InputGenerator generator(Seed() + static_cast<uint64_t>(shard));
  std::vector<Ask> asks;
  for (int k = 0; k < kRandomCases / kShards; ++k) {
    const Inputs in = generator.Next();
    const std::string trace = "case " + std::to_string(k) + " of shard " + std::to_string(shard);
    asks.push_back({trace, true, in, true, ""});
    asks.push_back({trace, false, in, true, ""});
  }
  ExpectAnswers(asks, true);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomAnswersTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace tovel::test
