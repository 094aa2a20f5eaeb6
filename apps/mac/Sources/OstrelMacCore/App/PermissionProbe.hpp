// The settings page's permission rows as the platform reports them now. The input row is about
// keys that reach the studio from other applications: where the hot keys cannot (a Wayland desktop
// without global shortcuts), it reads unsupported whatever the platform says of the keys, unless
// the desktop has not answered yet, which leaves the row not determined. Where
// the platform says clicks cannot be recorded (a Wayland desktop), the reading says why, in place
// of the accessibility row's usual detail; where the desktop's portal does not answer, the rows it
// decides say so. Nothing throws.
#pragma once

#include "App/ConsentMark.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class Permissions;
struct ClickSources;

struct PermissionReading {
    std::vector<PermissionRow> rows;
    std::optional<std::string> clicksDetail; // none where clicks are read as usual
    // The detail of the rows the desktop decides, while its portal does not answer; none otherwise.
    std::optional<std::string> desktopDetail;
    // The input row's detail where the desktop binds the hot keys itself and no key is read (a
    // Wayland desktop with global shortcuts); none otherwise.
    std::optional<std::string> keysDetail;
    bool operator==(const PermissionReading&) const = default;
};

namespace PermissionProbe {

inline constexpr std::string_view desktopUnansweredDetail
    = "The desktop does not answer. Ostrel keeps asking it while this page shows.";
inline constexpr std::string_view desktopKeysDetail
    = "The desktop binds the record, bubble and prompter chords; Ostrel reads no keys.";

[[nodiscard]] PermissionReading read(Permissions& permissions, bool hotKeysLimited = false);
// Why no clicks are recorded, and what the person can change (join the group that may read the
// pointer devices; a device only root may read gets no such advice).
[[nodiscard]] std::string clicksDetail(const ClickSources& clicks);

} // namespace PermissionProbe
} // namespace ostrel
