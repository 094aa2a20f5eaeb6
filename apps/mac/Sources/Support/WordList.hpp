// A list of names as a sentence gives it. Pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// "a", "a and b", "a, b and c"; empty for none.
[[nodiscard]] std::string listedInWords(const std::vector<std::string>& items);

} // namespace ostrel
