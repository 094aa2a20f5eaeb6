// The state of one system permission as the settings page shows it, and the row that carries it.
// Plain values; safe from any thread; nothing throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class ConsentMark { granted, denied, restricted, notDetermined, unsupported };

namespace ConsentMarks {

[[nodiscard]] std::string_view rawValue(ConsentMark mark);
// "Granted", "Denied", "Restricted", "Not determined", "Unsupported".
[[nodiscard]] std::string_view title(ConsentMark mark);
[[nodiscard]] std::optional<ConsentMark> fromRawValue(std::string_view text);

} // namespace ConsentMarks

struct PermissionRow {
    std::string id;
    std::string label;
    ConsentMark state = ConsentMark::notDetermined;
    bool canAsk = false; // the system's own request can still be shown
    bool operator==(const PermissionRow&) const = default;
};

} // namespace ostrel
