#include "calc_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifndef TOVEL_CALC_PROGRAM
#error "TOVEL_CALC_PROGRAM must name the program under test"
#endif
#ifndef TOVEL_CALC_BATCH
#error "TOVEL_CALC_BATCH must name the batch runner of the program under test"
#endif

namespace tovel::test {
namespace {

// A file name of this process's own in the temporary folder, which the
// program sees as this process does (Wine's drive letters, node's whole
// file system).
std::string TempPath(const std::string& what) {
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const long process = static_cast<long>(getpid());
#endif
  static int serial = 0;
  return ::testing::TempDir() + "tovel_calc_batch_" + std::to_string(process) + "_" +
         std::to_string(serial++) + "_" + what;
}

// Runs runs[first...] in one batch; returns the results it gave, in order,
// fewer than asked when the batch ended early, and the batch's own result
// in `batch`.
std::vector<RunResult> RunBatch(const std::vector<std::vector<std::string>>& runs,
                                std::size_t first, Lang lang, RunResult& batch) {
  const std::string runs_path = TempPath("runs");
  const std::string results_path = TempPath("results");
  {
    std::ofstream file(runs_path, std::ios::binary);
    for (std::size_t k = first; k < runs.size(); ++k) {
      file << runs[k].size() << '\n';
      for (const std::string& arg : runs[k]) {
        file << arg.size() << ':' << arg << '\n';
      }
    }
  }
  RunOptions options;
  options.timeout_seconds = 280;
  batch = RunProgram(TOVEL_CALC_BATCH,
                     {runs_path, results_path, lang == Lang::kJapanese ? "ja" : "en"}, options);
  std::string text;
  {
    std::ifstream file(results_path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::remove(runs_path.c_str());
  std::remove(results_path.c_str());
  std::vector<RunResult> results;
  std::size_t at = 0;
  while (at < text.size() && first + results.size() < runs.size()) {
    const std::size_t line_end = text.find('\n', at);
    if (line_end == std::string::npos) {
      break;
    }
    std::istringstream head(text.substr(at, line_end - at));
    int status = 0;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    if (!(head >> status >> out_size >> err_size) ||
        text.size() - line_end - 1 < out_size + err_size) {
      break;
    }
    RunResult r;
    r.exited = true;
    r.status = status;
    r.out = text.substr(line_end + 1, out_size);
    r.err = text.substr(line_end + 1 + out_size, err_size);
    results.push_back(std::move(r));
    at = line_end + 1 + out_size + err_size;
  }
  return results;
}

}  // namespace

RunResult RunCalc(const std::vector<std::string>& args, Lang lang, RunOptions options) {
#ifndef _WIN32
  const char* locale = lang == Lang::kJapanese ? "ja_JP.UTF-8" : "C";
  options.environment.insert(options.environment.begin(), {{"LC_ALL", locale},
                                                           {"LC_MESSAGES", std::nullopt},
                                                           {"LANG", std::nullopt},
                                                           {"LANGUAGE", std::nullopt}});
#else
  (void)lang;
#endif
  return RunProgram(TOVEL_CALC_PROGRAM, args, options);
}

std::vector<RunResult> RunCalcMany(const std::vector<std::vector<std::string>>& runs, Lang lang) {
  std::vector<RunResult> results;
  while (results.size() < runs.size()) {
    const std::size_t first = results.size();
    RunResult batch;
    std::vector<RunResult> answered = RunBatch(runs, first, lang, batch);
    const bool progressed = !answered.empty();
    for (RunResult& r : answered) {
      results.push_back(std::move(r));
    }
    if (results.size() == runs.size()) {
      EXPECT_TRUE(batch.exited && batch.status == 0)
          << "the batch failed after its last run: status " << batch.status << ", " << batch.err;
      break;
    }
    ADD_FAILURE() << "the batch ended before this run, which runs as the program now:\n"
                  << Describe(runs[results.size()], batch);
    // The run that ended it as the program itself; the rest in a new batch,
    // or as programs too when the batch answered nothing.
    do {
      results.push_back(RunCalc(runs[results.size()], lang));
    } while (!progressed && results.size() < runs.size());
  }
  for (std::size_t k = 0; k < runs.size(); k += kProcessEvery) {
    const RunResult r = RunCalc(runs[k], lang);
    const RunResult& b = results[k];
    EXPECT_TRUE(r.exited == b.exited && r.status == b.status && r.out == b.out && r.err == b.err)
        << "the program and its batch differ:\n"
        << Describe(runs[k], r) << "\nin the batch:\n"
        << Describe(runs[k], b);
  }
  return results;
}

bool CanRunIn(Lang lang) {
#ifdef _WIN32
  const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  // A run registered for a Japanese session must not pass by skipping.
  const char* session = std::getenv("TOVEL_TEST_SESSION_LANGUAGE");
  if (session != nullptr && (std::string(session) == "ja") != japanese) {
    ADD_FAILURE() << "the Wine session's display language is not " << session;
  }
  return japanese == (lang == Lang::kJapanese);
#else
  (void)lang;
  return true;
#endif
}

std::string Describe(const std::vector<std::string>& args, const RunResult& r) {
  std::string text = "tovel-calc";
  for (const std::string& a : args) {
    text += " '" + a + "'";
  }
  text += "\n  status " + std::to_string(r.status) + (r.exited ? "" : " (did not exit)") +
          (r.signal != 0 ? ", signal " + std::to_string(r.signal) : "") +
          (r.timed_out ? ", timed out" : "");
  text += "\n  stdout: " + r.out.substr(0, 2000) + "\n  stderr: " + r.err.substr(0, 2000);
  return text;
}

}  // namespace tovel::test
