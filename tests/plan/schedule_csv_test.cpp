// The schedule's CSV, as the command line and the page both write it: the
// published figures of a level-total plan in its lines, and the shape every
// line keeps (CRLF, the header's number of fields, notes that agree with
// the rows above them).
#include "plan/schedule_csv.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/rounding.h"
#include "plan/schedule.h"

namespace tovel::plan {
namespace {

class Text : public TextSink {
 public:
  void Write(std::string_view text) override {
    if (writes_left_ == 0) {
      failed_ = true;
      return;
    }
    --writes_left_;
    text_ += text;
  }
  bool ok() const override { return !failed_; }

  std::string text_;
  std::size_t writes_left_ = static_cast<std::size_t>(-1);
  bool failed_ = false;
};

// The CSV of a loan typed as the command line takes it.
std::string CsvOf(std::string_view principal, std::string_view rate, int32_t count,
                  std::string_view preset, Text& out) {
  const std::string count_text = std::to_string(count);
  Plan plan;
  plan.loan = {principal, rate, "12", count_text};
  plan.policy = *FindPreset(preset);
  PlanRefusal refusal{};
  const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
  EXPECT_TRUE(schedule);
  if (!schedule) {
    return {};
  }
  CsvSchedule csv({false, false}, out);
  csv.Begin();
  if (const std::optional<ScheduleTotals> totals = schedule->Run(csv)) {
    csv.End(*totals, schedule->notes());
  }
  return out.text_;
}

// The lines, each checked to end in CRLF and to have five fields.
std::vector<std::string> Lines(const std::string& csv) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < csv.size();) {
    const std::size_t end = csv.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CRLF at " << start;
    if (end == std::string::npos) {
      break;
    }
    std::string line = csv.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    std::size_t commas = 0;
    for (const char c : line) {
      commas += c == ',' ? 1 : 0;
    }
    EXPECT_EQ(commas, 4u) << line;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// ダイヤモンド不動産研究所, 「住宅ローン金利上昇時に負担を減らす奥の手とは?!」
// (2024-10-12), 図表1: 5,000万円 at 1.5 % over 35 years, 15万3092円 a month,
// 総返済額 6429万8640円 (153,092 x 420). The first interest is 50,000,000 x
// 1.5 % / 12 = 62,500 yen exactly.
TEST(ScheduleCsvTest, LevelTotalAsPublished) {
  Text out;
  const std::vector<std::string> lines =
      Lines(CsvOf("50000000", "1.5", 420, "yen-floor-level", out));
  ASSERT_EQ(lines.size(), 1 + 420 + 1 + 2u);
  EXPECT_EQ(lines[0], "number,instalment,interest,principal,balance");
  EXPECT_EQ(lines[1], "1,153092.00,62500.00,90592.00,49909408.00");
  EXPECT_EQ(lines[421].substr(0, 18), "total,64298640.00,");
  // The interest as the source would quote it (the total less the
  // principal); the level instalments overpay, and the note gives the last
  // row's balance.
  EXPECT_EQ(lines[422], "note,repaid-less-principal,14298640.00,,");
  const std::string last_balance = lines[420].substr(lines[420].rfind(',') + 1);
  EXPECT_EQ(lines[423], "note,balance-left," + last_balance + ",,");
}

// A yen-floor plan whose truncated interest repays the principal before
// its count: the note names the last row the CSV holds.
TEST(ScheduleCsvTest, EarlyEndIsNotedWithTheRowsWritten) {
  Text out;
  const std::vector<std::string> lines = Lines(CsvOf("5000", "0.5", 500, "yen-floor", out));
  ASSERT_GE(lines.size(), 4u);
  const std::string& note = lines.back();
  ASSERT_EQ(note.substr(0, 20), "note,ends-after-row,");
  const std::size_t rows = lines.size() - 3;  // header, total, note
  EXPECT_LT(rows, 500u);
  EXPECT_EQ(note, "note,ends-after-row," + std::to_string(rows) + ",,");
  EXPECT_EQ(lines[rows].substr(0, lines[rows].find(',')), std::to_string(rows));
  EXPECT_EQ(lines[rows].substr(lines[rows].rfind(',') + 1), "0.00");
}

// Output that fails stops the schedule at the row it failed on.
TEST(ScheduleCsvTest, AFailedOutputStopsTheRows) {
  Text out;
  out.writes_left_ = 3;  // the header and two rows
  CsvOf("1000000", "1.5", 360, "yen-floor", out);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(Lines(out.text_).size(), 3u);
}

}  // namespace
}  // namespace tovel::plan
