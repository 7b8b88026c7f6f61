#include "cli/writers.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "arith/field_value.h"
#include "cli/messages.h"

namespace tovel::cli {
namespace {

void Pad(Output& out, std::size_t width, std::size_t used) {
  for (; used < width; ++used) {
    out.Write(' ');
  }
}

// text right-aligned in width columns.
void Right(Output& out, std::string_view text, std::size_t width) {
  Pad(out, width, DisplayWidth(text));
  out.Write(text);
}

std::string NumberText(int32_t number) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  return std::string(buffer, end);
}

class TableWriter : public ScheduleWriter {
 public:
  TableWriter(Language language, TableWidths widths, Output& out)
      : headings_(Headings(language)), widths_(widths), out_(out) {}

  void Begin() override {
    Right(out_, headings_.number, widths_.number);
    for (std::string_view h :
         {headings_.installment, headings_.interest, headings_.principal, headings_.balance}) {
      out_.Write("  ");
      Right(out_, h, widths_.amount);
    }
    out_.Write('\n');
  }

  bool Row(const ScheduleRow& row) override {
    Right(out_, NumberText(row.number), widths_.number);
    for (double v : {row.installment, row.interest, row.principal, row.balance}) {
      out_.Write("  ");
      Right(out_, FormatAmount(v), widths_.amount);
    }
    out_.Write('\n');
    return out_.ok();
  }

  void End(const ScheduleTotals& totals) override {
    Right(out_, headings_.totals, widths_.number);
    for (double v : {totals.repaid, totals.interest, totals.principal}) {
      out_.Write("  ");
      Right(out_, FormatAmount(v), widths_.amount);
    }
    out_.Write('\n');
  }

 private:
  const TableHeadings& headings_;
  TableWidths widths_;
  Output& out_;
};

// Plain CSV: no amount text holds a comma or a quote, so nothing is quoted.
// The header and the totals row are English in every language, for programs.
class CsvWriter : public ScheduleWriter {
 public:
  explicit CsvWriter(Output& out) : out_(out) {}

  void Begin() override { out_.Write("number,instalment,interest,principal,balance\n"); }

  bool Row(const ScheduleRow& row) override {
    out_.Write(NumberText(row.number));
    for (double v : {row.installment, row.interest, row.principal, row.balance}) {
      out_.Write(',');
      out_.Write(FormatAmount(v));
    }
    out_.Write('\n');
    return out_.ok();
  }

  void End(const ScheduleTotals& totals) override {
    out_.Write("total");
    for (double v : {totals.repaid, totals.interest, totals.principal}) {
      out_.Write(',');
      out_.Write(FormatAmount(v));
    }
    out_.Write(",\n");
  }

 private:
  Output& out_;
};

// One object; one row per line so that line tools can still work on it.
class JsonWriter : public ScheduleWriter {
 public:
  JsonWriter(Rounding rounding, Output& out) : rounding_(rounding), out_(out) {}

  void Begin() override {
    out_.Write(rounding_ == Rounding::kExact ? R"({"rounding":"exact","rows":[)"
                                             : R"({"rounding":"yen-floor","rows":[)");
  }

  bool Row(const ScheduleRow& row) override {
    out_.Write(first_ ? "\n" : ",\n");
    first_ = false;
    out_.Write(R"({"number":)");
    out_.Write(NumberText(row.number));
    Members(false, {{"instalment", row.installment},
                    {"interest", row.interest},
                    {"principal", row.principal},
                    {"balance", row.balance}});
    out_.Write('}');
    return out_.ok();
  }

  void End(const ScheduleTotals& totals) override {
    out_.Write(
        "\n],\n"
        R"("totals":{)");
    Members(true, {{"repaid", totals.repaid},
                   {"interest", totals.interest},
                   {"principal", totals.principal}});
    out_.Write("}}\n");
  }

 private:
  struct Member {
    std::string_view name;
    double value;
  };
  // "name":amount members, each after a comma unless it opens the object.
  void Members(bool opens_object, std::initializer_list<Member> members) {
    for (const Member& m : members) {
      if (!opens_object) {
        out_.Write(',');
      }
      opens_object = false;
      out_.Write('"');
      out_.Write(m.name);
      out_.Write(R"(":)");
      out_.Write(JsonAmount(m.value));
    }
  }

  Rounding rounding_;
  Output& out_;
  bool first_ = true;
};

}  // namespace

std::string JsonNumber(double value) {
  if (std::isnan(value)) {
    return "\"NaN\"";
  }
  if (std::isinf(value)) {
    return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string JsonAmount(double value) {
  return R"({"text":")" + FormatAmount(value) + R"(","value":)" + JsonNumber(value) + "}";
}

std::unique_ptr<ScheduleWriter> MakeScheduleWriter(Format format, Rounding rounding,
                                                   Language language, TableWidths widths,
                                                   Output& out) {
  switch (format) {
    case Format::kCsv:
      return std::make_unique<CsvWriter>(out);
    case Format::kJson:
      return std::make_unique<JsonWriter>(rounding, out);
    case Format::kTable:
      break;
  }
  return std::make_unique<TableWriter>(language, widths, out);
}

}  // namespace tovel::cli
