// The keep-out plan of a display capture: which processes or windows leave the picture. It holds
// the applications the presenter hides, the studio itself while it hides itself, the applications
// of private windows while those are hidden, and always the studio's own overlay windows.
//
// X11 has no capture filter by application, so the screen feed turns a plan into the window ids
// it leaves out (fallbackWindowIDs, excludedWindowIDs) from the same window snapshot. Pure
// functions; nothing throws; any thread.
#pragma once

#include "Capture/RunningApp.hpp"
#include "Studio/CaptureChoice.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A running application considered for the plan. On Linux the bundle identifier is the
// executable's path.
struct HideCandidate {
    std::int32_t processID = 0;
    std::string name;
    std::string bundleID;
    bool operator==(const HideCandidate&) const = default;
};

// A shareable window considered for the plan; processID -1 when no process owns it.
struct HideWindow {
    std::uint32_t windowID = 0;
    std::int32_t processID = -1;
    std::string appName;
    std::string bundleID;
    std::string title;
    bool operator==(const HideWindow&) const = default;
};

struct HideOstrelPlan {
    enum class Kind { applications, windows };

    Kind kind = Kind::applications;
    std::set<std::int32_t> processIDs; // applications
    std::set<std::uint32_t> windowIDs; // windows

    bool operator==(const HideOstrelPlan&) const = default;
};

namespace HiddenApps {

// The processes whose trimmed, lower-cased names are among the trimmed, lower-cased hidden names;
// a blank hidden name matches nothing.
[[nodiscard]] std::set<std::int32_t> processIDs(const std::vector<std::string>& named, const std::vector<RunningApp>& in);

// The processes that own a private window (SourceOrder::isPrivateWindow).
[[nodiscard]] std::set<std::int32_t> privateProcessIDs(const std::vector<HideWindow>& windows);

} // namespace HiddenApps

namespace HideOstrel {

struct ApplicationExclusion {
    std::set<std::int32_t> processIDs;
    std::set<std::uint32_t> exceptWindowIDs;
    bool operator==(const ApplicationExclusion&) const = default;
};

[[nodiscard]] bool isOstrelApp(std::string_view name, std::string_view bundle);
[[nodiscard]] bool isOwnCaptureWindow(std::string_view title, std::string_view appName, std::string_view bundle);

[[nodiscard]] HideOstrelPlan plan(bool hiding, std::int32_t selfProcessID, const std::vector<HideCandidate>& apps,
    const std::vector<HideWindow>& windows, const std::set<std::int32_t>& hiddenProcessIDs);

// The plan of a display capture for a choice: the hidden applications' processes, with the
// processes of private windows while the choice hides them, through plan().
[[nodiscard]] HideOstrelPlan displayPlan(const CaptureChoice& choice, std::int32_t selfProcessID,
    const std::vector<HideCandidate>& apps, const std::vector<HideWindow>& windows,
    const std::vector<RunningApp>& runningApps);

[[nodiscard]] std::optional<ApplicationExclusion> applicationExclusion(const HideOstrelPlan& plan,
    std::int32_t selfProcessID, const std::vector<HideWindow>& windows, const std::set<std::uint32_t>& overlayWindowIDs);

[[nodiscard]] std::optional<std::set<std::uint32_t>> excludedWindowIDs(const HideOstrelPlan& plan,
    const std::set<std::uint32_t>& overlayWindowIDs, const std::set<std::uint32_t>& knownWindowIDs);

[[nodiscard]] std::set<std::uint32_t> fallbackWindowIDs(const std::set<std::int32_t>& processIDs,
    const std::vector<HideWindow>& windows, const std::set<std::uint32_t>& overlayWindowIDs);

[[nodiscard]] std::set<std::uint32_t> ordinaryAppWindowIDs(const std::vector<WindowOwner>& windows,
    const std::set<std::uint32_t>& overlayWindowIDs);

[[nodiscard]] bool exceptionsAreStale(bool exceptingOwnWindows, const std::set<std::uint32_t>& exceptedWindowIDs,
    const std::vector<WindowOwner>& windows, const std::set<std::uint32_t>& overlayWindowIDs);

} // namespace HideOstrel
} // namespace ostrel
