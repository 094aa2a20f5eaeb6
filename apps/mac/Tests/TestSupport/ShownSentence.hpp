// Whether a note drawn on the page says its whole sentence: every word of it, in its order, on
// one line or broken over several, where only a file name or path (a word holding a "/" or a
// ".") may be shortened, with an ellipsis that keeps its start and its end.
#pragma once

#include <string>

namespace ostrel::testing {

// Empty when `shown` (the text drawn, lines broken by "\n") says all of `sentence`; otherwise the
// first word missing or cut, for the failure's message. UTF-8 both.
[[nodiscard]] std::string unsaidWord(const std::string& shown, const std::string& sentence);

} // namespace ostrel::testing
