// The state of one system permission as the settings page shows it, and the row that carries it.
// Plain values; safe from any thread; nothing throws.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

enum class ConsentMark { granted, denied, restricted, notDetermined, unsupported };

namespace ConsentMarks {

// "Granted", "Denied", "Restricted", "Not determined", "Unsupported".
[[nodiscard]] std::string_view title(ConsentMark mark);

} // namespace ConsentMarks

struct PermissionRow {
    std::string id;
    std::string label;
    ConsentMark state = ConsentMark::notDetermined;
    bool canAsk = false; // the system's own request can still be shown
    bool operator==(const PermissionRow&) const = default;
};

} // namespace ostrel
