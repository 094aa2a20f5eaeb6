// The order a file browser shows names in: case-insensitive, runs of digits compared by value
// (take-2 before take-10), accents after plain letters. Backed by an ICU collator of the root
// locale, so it does not change with the machine's language. Any thread; nothing throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::StandardOrder {

// Sort keys that compare with operator< as the names do; cheaper than comparing names one pair at
// a time when many are sorted.
[[nodiscard]] std::vector<std::string> keys(const std::vector<std::string>& names);

[[nodiscard]] bool less(std::string_view lhs, std::string_view rhs);

} // namespace ostrel::StandardOrder
