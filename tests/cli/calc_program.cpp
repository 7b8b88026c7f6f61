#include "calc_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef TOVEL_CALC_PROGRAM
#error "TOVEL_CALC_PROGRAM must name the program under test"
#endif

namespace tovel::test {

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
