// Matching texts that people type as the same name in another spelling: letter case and
// diacritics folded away, in no locale ("Renée" and "RENEE" match), as accounts are compared.
// Backed by ICU. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

[[nodiscard]] std::string foldedCaseAndMarks(std::string_view text);
[[nodiscard]] bool equalIgnoringCaseAndMarks(std::string_view lhs, std::string_view rhs);

} // namespace ostrel
