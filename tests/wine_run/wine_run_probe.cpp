// A program that fails in a chosen way the first time it runs and succeeds
// every later time, for checking which failures cmake/wine-run.sh repeats.
//
// Usage: wine_run_probe RUNS_FILE WAY
// Appends a line to RUNS_FILE on every run. On the first run, WAY says what
// it does:
//   start-failed      the marker line of a failed child start, status 75
//   status-75         status 75 without the marker line
//   marker-status-1   the marker line with an ordinary failure status
//   loader-crash      nothing on stdout, a line of Wine's loader, status 1
//   crash-after-work  a first line on stdout, then the same loader line
//   launcher-busy     nothing on stdout, the line of Wine's launcher that
//                     could not create the process (Internal error), status 1
//   launcher-no-file  nothing on stdout, the same launcher's line for a
//                     missing program (File not found), status 1
// Later runs write "ran again" and end with status 0.
#include <cstdio>
#include <cstring>

#include "tests/wine_run/wine_start.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_run_probe RUNS_FILE WAY\n");
    return 2;
  }
  int runs = 0;
  if (std::FILE* in = std::fopen(argv[1], "r")) {
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
      runs += c == '\n' ? 1 : 0;
    }
    std::fclose(in);
  }
  std::FILE* out = std::fopen(argv[1], "a");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  std::fputs("run\n", out);
  std::fclose(out);
  if (runs > 0) {
    std::puts("ran again");
    return 0;
  }

  const char* way = argv[2];
  const char* loader_line = "wine: could not load kernel32.dll, status c0000135\n";
  if (std::strcmp(way, "loader-crash") == 0) {
    std::fputs(loader_line, stderr);
    return 1;
  }
  if (std::strcmp(way, "launcher-busy") == 0) {
    std::fputs("ShellExecuteEx failed: Internal error.\n", stderr);
    return 1;
  }
  if (std::strcmp(way, "launcher-no-file") == 0) {
    std::fputs("ShellExecuteEx failed: File not found.\n", stderr);
    return 1;
  }
  std::puts("started");
  std::fflush(stdout);
  if (std::strcmp(way, "start-failed") == 0) {
    tovel::test::EndIfWineCouldNotStart(ERROR_INTERNAL_ERROR);
  }
  if (std::strcmp(way, "marker-status-1") == 0) {
    std::fputs(tovel::test::kWineStartFailedLine, stderr);
    return 1;
  }
  if (std::strcmp(way, "status-75") == 0) {
    return tovel::test::kWineStartFailedStatus;
  }
  if (std::strcmp(way, "crash-after-work") == 0) {
    std::fputs(loader_line, stderr);
    return 1;
  }
  std::fprintf(stderr, "wine_run_probe: unknown way %s\n", way);
  return 2;
}
