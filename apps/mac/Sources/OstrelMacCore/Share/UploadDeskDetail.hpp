// The row tests that UploadDesk's bookkeeping and its outcome records share.
#pragma once

#include "Share/UploadJob.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::detail {

// A blank given account, or a row without a non-blank account, passes; otherwise the two trimmed
// texts compare equal ignoring letter case and diacritics.
[[nodiscard]] bool uploadAccountPasses(const UploadJob& job, const std::optional<std::string>& account);
// A row without base (or with an empty one; with `blankPasses` also one of blanks only) passes;
// otherwise the normalised bases must be equal.
[[nodiscard]] bool uploadBasePasses(const UploadJob& job, std::string_view base, bool blankPasses = false);

} // namespace ostrel::detail
