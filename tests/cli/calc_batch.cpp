// tovel_calc_batch RUNS RESULTS LANG: many runs of tovel-calc in one process, for the
// tests of the builds where starting a program is dear (a WebAssembly
// module under node, an Arm program under qemu, a Windows one under Wine).
// Each run goes through the program's own entry point (cli::Run) with its
// output captured in memory, in the language LANG ("en" or "ja") that the
// test chose for the program's runs.
//
// The file RUNS holds the runs one after another, each as its argument
// count and then every argument as its length in bytes, a colon, the bytes
// and a newline:
//   2\n7:payment\n3:100\n
// The file RESULTS gets, for each run in turn, its exit status and the
// lengths of its standard output and error, then those bytes:
//   0 12 0\n50.75\n101.50\n
// Files, not the standard streams: node hands a WASI program's pipes over
// non-blocking, and the C library's buffered writes do not wait on a full
// one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/tovel_calc.h"

namespace {

std::string captured[2];

tovel::cli::WriteResult Capture(tovel::cli::Stream stream, const char* data, std::size_t size,
                                int& /*error*/) {
  captured[stream == tovel::cli::Stream::kOut ? 0 : 1].append(data, size);
  return tovel::cli::WriteResult::kOk;
}

std::string NoErrorText(int error) {
  return "error " + std::to_string(error);
}

// A decimal number ended by `end`; false at anything else.
bool ReadNumber(std::FILE* file, char end, std::size_t& number) {
  number = 0;
  for (int c = std::fgetc(file); c != end; c = std::fgetc(file)) {
    if (c < '0' || c > '9') {
      return false;
    }
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// One run's arguments: false at the end of the file or at a malformed run.
bool ReadRun(std::FILE* file, std::vector<std::string>& args, bool& malformed) {
  args.clear();
  malformed = false;
  const int first = std::fgetc(file);
  if (first == EOF) {
    return false;
  }
  std::ungetc(first, file);
  std::size_t count = 0;
  if (!ReadNumber(file, '\n', count)) {
    malformed = true;
    return false;
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t length = 0;
    if (!ReadNumber(file, ':', length)) {
      malformed = true;
      return false;
    }
    std::string arg(length, '\0');
    if (std::fread(arg.data(), 1, length, file) != length || std::fgetc(file) != '\n') {
      malformed = true;
      return false;
    }
    args.push_back(std::move(arg));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "en") != 0 && std::strcmp(argv[3], "ja") != 0)) {
    std::fputs("usage: tovel_calc_batch RUNS RESULTS en|ja\n", stderr);
    return 2;
  }
  const tovel::Language language =
      std::strcmp(argv[3], "ja") == 0 ? tovel::Language::kJapanese : tovel::Language::kEnglish;
  std::FILE* runs = std::fopen(argv[1], "rb");
  if (runs == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  std::FILE* results = std::fopen(argv[2], "wb");
  if (results == nullptr) {
    std::perror(argv[2]);
    std::fclose(runs);
    return 2;
  }
  const tovel::cli::System system{language, Capture, NoErrorText};
  std::vector<std::string> args;
  bool malformed = false;
  while (ReadRun(runs, args, malformed)) {
    captured[0].clear();
    captured[1].clear();
    const int status = tovel::cli::Run(args, system);
    const std::string head = std::to_string(status) + " " + std::to_string(captured[0].size()) +
                             " " + std::to_string(captured[1].size()) + "\n";
    std::fwrite(head.data(), 1, head.size(), results);
    std::fwrite(captured[0].data(), 1, captured[0].size(), results);
    std::fwrite(captured[1].data(), 1, captured[1].size(), results);
    // Each result complete in the file before the next run starts, so that
    // a run that crashes the process is the one the tests find missing.
    std::fflush(results);
  }
  std::fclose(runs);
  const bool written = std::fclose(results) == 0;
  if (malformed) {
    std::fputs("tovel_calc_batch: malformed run\n", stderr);
    return 2;
  }
  return written ? 0 : 1;
}
