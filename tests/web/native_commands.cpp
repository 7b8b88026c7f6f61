// The calculator's two commands, built for the build machine, over field
// texts given on standard input: the reference the browser tests compare
// the page with. One field set a line, tab-separated:
//   COMMAND TEXT1000 TEXT1001 TEXT1002 TEXT1003 TEXT1004 TEXT1007
// with COMMAND "payment" or "principal"; prints, a line each, the six field
// texts after the command in the same order, tab-separated. Texts are bytes
// (the tests send UTF-8) and hold no tab or newline.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands/calc_commands.h"
#include "memory_fields.h"

namespace {

constexpr int kFieldIds[] = {1000, 1001, 1002, 1003, 1004, 1007};

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) {
      return parts;
    }
    start = tab + 1;
  }
}

}  // namespace

int main() {
  std::string line;
  int c = 0;
  long line_number = 0;
  while ((c = std::getchar()) != EOF) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    ++line_number;
    const std::vector<std::string_view> parts = Split(line);
    if (parts.size() != 1 + std::size(kFieldIds)) {
      std::fprintf(stderr, "native_commands: line %ld has %zu parts\n", line_number, parts.size());
      return 2;
    }
    tovel::MemoryFields fields;
    for (std::size_t i = 0; i < std::size(kFieldIds); ++i) {
      fields.SetText(kFieldIds[i], parts[i + 1]);
    }
    if (parts[0] == "payment") {
      tovel::CalcPayment(fields);
    } else if (parts[0] == "principal") {
      tovel::CalcPrincipal(fields);
    } else {
      std::fprintf(stderr, "native_commands: line %ld: no command %.*s\n", line_number,
                   static_cast<int>(parts[0].size()), parts[0].data());
      return 2;
    }
    std::string out;
    for (const int id : kFieldIds) {
      if (id != kFieldIds[0]) {
        out += '\t';
      }
      out += fields.Text(id);
    }
    out += '\n';
    std::fputs(out.c_str(), stdout);
    line.clear();
  }
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}
