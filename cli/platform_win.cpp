// tovel-calc on Windows: a console program. Text goes to a console as
// UTF-16 through WriteConsoleW, so Japanese shows whatever the console's
// code page; to a file or pipe it goes as UTF-8 bytes. The language follows
// the user's display language. The arguments arrive as UTF-16 (wmain) and
// are handed on as UTF-8.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/platform.h"
#include "cli/tovel_calc.h"

namespace tovel::cli {
namespace {

HANDLE StreamHandle(Stream stream) {
  return GetStdHandle(stream == Stream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

std::wstring Utf16(const char* data, std::size_t size) {
  if (size == 0) {
    return {};
  }
  const int length = static_cast<int>(size);
  const int wide = MultiByteToWideChar(CP_UTF8, 0, data, length, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, data, length, text.data(), wide);
  return text;
}

std::string Utf8(const wchar_t* data, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, data, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, data, length, text.data(), size, nullptr, nullptr);
  return text;
}

// The text arrives in whole UTF-8 sequences (Output sees to that).
WriteResult WriteConsoleText(HANDLE handle, const char* data, std::size_t size, int& error) {
  const std::wstring text = Utf16(data, size);
  // Small pieces, as older consoles refuse very large writes, each ending
  // after a whole surrogate pair.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t count = std::min(kPiece, text.size() - at);
    if (at + count < text.size() && IS_HIGH_SURROGATE(text[at + count - 1])) {
      --count;
    }
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data() + at, static_cast<DWORD>(count), &written, nullptr)) {
      error = static_cast<int>(GetLastError());
      return WriteResult::kFailed;
    }
    at += count;
  }
  return WriteResult::kOk;
}

}  // namespace

WriteResult WriteAll(Stream stream, const char* data, std::size_t size, int& error) {
  const HANDLE handle = StreamHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    error = ERROR_INVALID_HANDLE;
    return WriteResult::kFailed;
  }
  if (IsConsole(handle)) {
    return WriteConsoleText(handle, data, size, error);
  }
  while (size > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data, piece, &written, nullptr)) {
      const DWORD code = GetLastError();
      error = static_cast<int>(code);
      // The reading end of the pipe is closing (ERROR_NO_DATA), closed or
      // gone; Wine reports a closed Unix pipe as not connected.
      const bool closed =
          code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
      return closed ? WriteResult::kClosed : WriteResult::kFailed;
    }
    // A pipe in PIPE_NOWAIT mode takes nothing while it is full and says
    // so by success with nothing written: wait for its reader a little
    // instead of spinning.
    if (written == 0) {
      Sleep(1);
    }
    data += written;
    size -= written;
  }
  return WriteResult::kOk;
}

Language UserLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}

std::string ErrorText(int error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) {
    return "error " + std::to_string(error);
  }
  std::string result = Utf8(text, static_cast<int>(length));
  LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
    result.pop_back();
  }
  return result;
}

}  // namespace tovel::cli

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) {
    args.push_back(tovel::cli::Utf8(argv[k], -1));
    args.back().pop_back();  // the terminating zero that length -1 includes
  }
  return tovel::cli::Run(args,
                         {tovel::cli::UserLanguage(), tovel::cli::WriteAll, tovel::cli::ErrorText});
}
