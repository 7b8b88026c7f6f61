// describe_form RES_FILE OUTPUT: writes the page's description of the form
// (web/form_description.h) of a compiled resource file, for the page to
// carry. Runs on the build machine while the page is built.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "web/form_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: describe_form RES_FILE OUTPUT\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "describe_form: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::string error;
  const std::optional<std::string> description = tovel::web::DescribeForm(bytes, error);
  if (!description) {
    std::fprintf(stderr, "describe_form: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << *description << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "describe_form: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
