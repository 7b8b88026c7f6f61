// tovel-calc borrow as a user and a script see it: its lines in table, CSV
// and JSON in both languages, and its principal, which must be byte for
// byte what `tovel-calc principal` prints for the instalment it found, on
// random loans.
// TOVEL_TEST_SEED=<number> varies the random loans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_program.h"
#include "json.h"
#include "tests/oracles/field_case_generator.h"

namespace tovel::test {
namespace {

// 税込年収500万円, 返済負担率35%, オートローン年36万円, 審査金利4%, 35年: the
// escrow blog's 2610万円 in 10万円 (ameblo.jp/escrow/entry-10042357540.html).
const std::vector<std::string> kEscrow = {"borrow", "5000000", "4",     "12",
                                          "420",    "--ratio", "35",    "--other-repayments",
                                          "360000", "--unit",  "100000"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(BorrowCommandTest, EveryForm) {
  const RunResult table = RunCalc(kEscrow);
  EXPECT_TRUE(table.exited && table.status == 0 && table.err.empty()) << Describe(kEscrow, table);
  EXPECT_EQ(table.out,
            "Ratio (%)                                     35\n"
            "Repayments a year                     1390000.00\n"
            "Instalment                             115833.00\n"
            "Principal                            26160706.40\n"
            "Borrowable (in units of 100000 yen)  26100000.00\n");
  EXPECT_EQ(RunCalc(With(kEscrow, {"--format", "csv"})).out,
            "rule,ratio,yearly,instalment,principal,unit,borrowable\r\n"
            ",35,1390000.00,115833.00,26160706.40,100000,26100000.00\r\n");
  // Without --ratio, Flat 35's rule, named in every form.
  EXPECT_EQ(RunCalc({"borrow", "4000000", "1.34", "12", "420", "--json"}).out,
            R"({"rule":"flat35","ratio":"35","yearly":{"text":"1400000.00","value":1400000},)"
            R"("instalment":{"text":"116666.00","value":116666},)"
            R"("principal":{"text":"39096207.05","value":39096207.04549167},"unit":10000,)"
            R"("borrowable":{"text":"39090000.00","value":39090000}})"
            "\n");
  EXPECT_EQ(RunCalc({"borrow", "3999999", "1.34", "12", "420", "--unit=1"}).out,
            "Ratio (%)                       30 (flat35)\n"
            "Repayments a year                1199999.70\n"
            "Instalment                         99999.00\n"
            "Principal                       33510890.99\n"
            "Borrowable (in units of 1 yen)  33510890.00\n");
}

TEST(BorrowCommandTest, JapaneseLabels) {
  if (!CanRunIn(Lang::kJapanese)) {
    GTEST_SKIP() << "the session's display language is not Japanese";
  }
  EXPECT_EQ(RunCalc(kEscrow, Lang::kJapanese).out,
            "返済負担率 (%)                       35\n"
            "年間返済額                   1390000.00\n"
            "1回あたり返済額               115833.00\n"
            "元金                        26160706.40\n"
            "借入可能額 (100000 円単位)  26100000.00\n");
  // Machine forms stay English.
  EXPECT_EQ(RunCalc(With(kEscrow, {"--format=csv"}), Lang::kJapanese).out.substr(0, 10),
            "rule,ratio");
}

// Under Wine and the emulators each run costs 20 to 60 ms: fewer loans.
#if defined(_WIN32) || defined(TOVEL_CALC_EMULATOR)
constexpr int kLoans = 12;
#else
constexpr int kLoans = 60;
#endif

// The principal borrow prints is the principal command's for the
// instalment borrow prints, text and double alike.
TEST(BorrowCommandTest, PrincipalIsThePrincipalCommands) {
  Rng rng(SeedOrDefault(20260522));
  const auto below = [&rng](uint64_t n) { return std::to_string(rng.Below(n)); };
  for (int k = 0; k < kLoans; ++k) {
    const std::string per_year = rng.Below(4) == 0 ? std::to_string(1 + rng.Below(52)) : "12";
    const std::vector<std::string> loan = {
        std::to_string(1000000 + rng.Below(30000000)) + (rng.Below(2) ? "" : "." + below(100)),
        below(8) + "." + below(1000), per_year, std::to_string(1 + rng.Below(600))};
    const std::vector<std::string> args = {
        "borrow",
        loan[0],
        loan[1],
        loan[2],
        loan[3],
        "--ratio",
        rng.Below(3) ? std::to_string(10 + rng.Below(35)) + "." + below(10) : "flat35",
        "--json"};
    const RunResult r = RunCalc(args);
    SCOPED_TRACE(Describe(args, r));
    ASSERT_EQ(r.status, 0);
    const std::optional<Json> json = ParseJson(r.out);
    ASSERT_TRUE(json.has_value());
    const std::string installment = (*json)["instalment"]["text"].text;
    const std::vector<std::string> principal_args = {"principal", installment, loan[1],
                                                     loan[2],     loan[3],     "--json"};
    const RunResult principal = RunCalc(principal_args);
    const std::optional<Json> expected = ParseJson(principal.out);
    ASSERT_TRUE(expected.has_value()) << Describe(principal_args, principal);
    EXPECT_EQ((*json)["principal"]["text"].text, (*expected)["principal"]["text"].text);
    EXPECT_EQ((*json)["principal"]["value"].text, (*expected)["principal"]["value"].text);
  }
}

}  // namespace
}  // namespace tovel::test
