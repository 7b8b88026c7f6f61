// The languages every text of the program exists in.
#pragma once

namespace tovel {

enum class Language { kEnglish, kJapanese };

}  // namespace tovel
