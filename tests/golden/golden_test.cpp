// Compares this build's results case by case with the table of expected
// results made and checked on the build machine (golden_cases.h). Reports
// each differing case with its line number, inputs, expected and actual
// outputs, and fails on any difference or on a table that is cut short.
//
// Usage: golden_test TABLE
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "golden_cases.h"

namespace {

// One line without its newline; false at the end of the file. C stdio rather
// than a file stream: the C++ library of WASI builds has no file streams.
bool ReadLine(std::FILE* in, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::getc(in)) != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
  }
  return c != EOF || !line.empty();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tovel::golden;
  if (argc != 2) {
    std::fprintf(stderr, "usage: golden_test TABLE\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::string line;
  if (!in || !ReadLine(in, line) || line.compare(0, kMagic.size(), kMagic) != 0) {
    std::fprintf(stderr, "golden_test: %s is not a table of expected results\n", argv[1]);
    return 1;
  }
  const long declared = std::strtol(line.c_str() + kMagic.size(), nullptr, 10);

  std::map<std::string, long> compared;
  std::map<std::string, long> differing;
  long cases = 0;
  long line_number = 1;
  bool ended = false;
  std::vector<std::string> outputs;
  while (ReadLine(in, line)) {
    ++line_number;
    if (line == "end") {
      ended = true;
      break;
    }
    const std::vector<std::string> fields = SplitFields(line);
    const std::size_t inputs = InputCount(fields[0]);
    std::string error;
    bool same = false;
    if (inputs > 0 && inputs < fields.size()) {
      const auto split = fields.begin() + static_cast<std::ptrdiff_t>(inputs);
      const std::vector<std::string> in_fields(fields.begin(), split);
      const std::vector<std::string> want(split, fields.end());
      same = Compute(in_fields, outputs, &error) && outputs == want;
    } else {
      error = "malformed line";
      outputs.clear();
    }
    ++cases;
    ++compared[fields[0]];
    if (!same && ++differing[fields[0]] <= 20) {
      std::printf("line %ld differs: %s\n  this build:", line_number, line.c_str());
      for (const std::string& s : outputs) {
        std::printf(" %s", s.c_str());
      }
      std::printf("%s%s\n", error.empty() ? "" : " ", error.c_str());
    }
  }
  std::fclose(in);
  long failed = 0;
  for (const auto& [kind, n] : compared) {
    std::printf("kind %s: %ld cases compared, %ld differ\n", kind.c_str(), n, differing[kind]);
    failed += differing[kind];
  }
  if (!ended || cases != declared) {
    std::printf("table cut short: %ld of %ld cases\n", cases, declared);
    return 1;
  }
  std::printf("golden table: %ld cases compared, %ld differ\n", cases, failed);
  return failed == 0 ? 0 : 1;
}
