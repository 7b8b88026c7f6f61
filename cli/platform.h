// What tovel-calc needs of the operating system: writing its two output
// streams, the user's language, and the text of a system error. The rest of
// the program is portable; platform_posix.cpp and platform_win.cpp implement
// this, each with the program's entry point.
#pragma once

#include <cstddef>
#include <string>

#include "texts/language.h"

namespace tovel::cli {

enum class Stream { kOut, kErr };

enum class WriteResult {
  kOk,
  kClosed,  // nobody reads any more: a closed pipe
  kFailed,  // any other error, its code in error
};

// Writes all of data, UTF-8 text, to the stream. On Windows a console gets it
// as UTF-16 through WriteConsoleW; a file or pipe gets the UTF-8 bytes.
WriteResult WriteAll(Stream stream, const char* data, std::size_t size, int& error);

// Japanese when the user's locale (POSIX: LC_ALL, LC_MESSAGES, LANG, the
// first one set and not empty) or display language (Windows) is Japanese.
Language UserLanguage();

// The system's description of an error code of WriteAll.
std::string ErrorText(int error);

}  // namespace tovel::cli
