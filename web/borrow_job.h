// The page's "how much can be borrowed": the texts of the income, the
// ratio (a percentage or a rule's name), the screening rate, PER-YEAR,
// COUNT and the other loans' repayments a year, and the unit, answered by
// the core (plan/borrow.h) as tovel-calc borrow answers them. The answer is
// data: the lines tovel-calc's table prints (their labels from the shared
// table in both languages, their values as tovel-calc writes them), or the
// reason there is none.
#pragma once

#include <string>
#include <string_view>

#include "plan/borrow.h"

namespace tovel::web {

// The request's parts by their names in the page's protocol, in
// plan::BorrowTexts' order.
inline constexpr std::string_view kBorrowParts[] = {"income",   "ratio", "rate",
                                                    "per-year", "count", "other"};

struct BorrowRequest {
  std::string texts[std::size(kBorrowParts)];
  plan::BorrowUnit unit = plan::BorrowUnit::kTenThousand;
  // How the page names its inputs in what it says, by part.
  std::string names[std::size(kBorrowParts)];
};

// Sets a part by name: one of kBorrowParts, "unit" ("1", "10000" or
// "100000") or a part's name followed by "-name". False for anything else.
bool SetBorrowPart(BorrowRequest& request, std::string_view name, std::string_view value);

// {"outcome": "answered", "rule": name or "", "lines": [{"code", "label":
//  {"en", "ja"}, "text"}, ...]}   the lines of tovel-calc borrow's table
// {"outcome": "refused", "refusal": {"kind": "field", "code", "values":
//  {"part", "text" | "bytes", "limit"}} | {"kind": "borrow", "code",
//  "values", "text": {"en", "ja"}}}
std::string AnswerBorrow(const BorrowRequest& request);

}  // namespace tovel::web
