/*
 * Works out which processes or windows a display capture leaves out, from lists passed in and with
 * no state kept between calls. displayPlan() gathers the processes to hide and plan() decides
 * whether to exclude by process or by window. applicationExclusion() and excludedWindowIDs() then
 * turn the plan into a filter, each answering nullopt for the other's kind. exceptionsAreStale()
 * tells when new windows have outdated such a filter.
 */
#include "Capture/HideOstrel.hpp"

#include "Capture/SourceOrder.hpp"
#include "Support/Text.hpp"

#include <algorithm>

namespace ostrel {

namespace {

constexpr std::string_view productWord = "ostrel";

bool mentionsProduct(std::string_view text)
{
    return lowercased(text).find(productWord) != std::string::npos;
}

} // namespace

// Whole names are compared, without case or outer spaces: " Chat " finds "chat" but not "Chat
// Helper". Blank entries are dropped, so they cannot match an app without a name, and each running
// copy of a named app is found.
std::set<std::int32_t> HiddenApps::processIDs(const std::vector<std::string>& named, const std::vector<RunningApp>& in)
{
    std::set<std::string> wanted;
    for (const std::string& name : named) {
        std::string normalised = lowercased(trimmed(name));
        if (!normalised.empty())
            wanted.insert(std::move(normalised));
    }
    std::set<std::int32_t> found;
    for (const RunningApp& app : in) {
        if (wanted.count(lowercased(trimmed(app.name))) != 0)
            found.insert(app.processID);
    }
    return found;
}

// One private window puts its whole process in the set, ordinary windows included. Negative
// process IDs are passed over.
std::set<std::int32_t> HiddenApps::privateProcessIDs(const std::vector<HideWindow>& windows)
{
    std::set<std::int32_t> found;
    for (const HideWindow& window : windows) {
        if (window.processID >= 0 && SourceOrder::isPrivateWindow(window.appName, window.title))
            found.insert(window.processID);
    }
    return found;
}

bool HideOstrel::isOstrelApp(std::string_view name, std::string_view bundle)
{
    return mentionsProduct(name) || mentionsProduct(bundle);
}

// A title must equal the word, while an app name or bundle need only contain it, so another app's
// document that merely mentions the word in its title is not taken for an own window.
bool HideOstrel::isOwnCaptureWindow(std::string_view title, std::string_view appName, std::string_view bundle)
{
    return isOstrelApp(appName, bundle) || lowercased(trimmed(title)) == productWord;
}

HideOstrelPlan HideOstrel::plan(bool hiding, std::int32_t selfProcessID, const std::vector<HideCandidate>& apps,
    const std::vector<HideWindow>& windows, const std::set<std::int32_t>& hiddenProcessIDs)
{
    // The apps and windows chosen for hiding stay hidden even when the product itself is to be
    // shown.
    if (!hiding)
        return {HideOstrelPlan::Kind::applications, hiddenProcessIDs, {}};
    std::set<std::int32_t> processes = hiddenProcessIDs;
    processes.insert(selfProcessID);
    for (const HideCandidate& app : apps) {
        if (isOstrelApp(app.name, app.bundleID))
            processes.insert(app.processID);
    }
    // Looks for a window titled with the product's word whose owner cannot be recognised, such as
    // title "Ostrel" with an unrelated app name and process 900 while this process is 500.
    // Excluding by process could miss it, so one such window switches the whole plan to window
    // IDs.
    const bool unattributed = std::any_of(windows.begin(), windows.end(), [&](const HideWindow& window) {
        return lowercased(trimmed(window.title)) == productWord && !mentionsProduct(window.appName)
            && !mentionsProduct(window.bundleID) && window.processID != selfProcessID;
    });
    if (!unattributed)
        return {HideOstrelPlan::Kind::applications, std::move(processes), {}};
    // The windows plan carries no process IDs, so the windows of the hidden processes have to be
    // listed here as well.
    std::set<std::uint32_t> ids;
    for (const HideWindow& window : windows) {
        if (isOwnCaptureWindow(window.title, window.appName, window.bundleID) || window.processID == selfProcessID
            || hiddenProcessIDs.count(window.processID) != 0)
            ids.insert(window.windowID);
    }
    return {HideOstrelPlan::Kind::windows, {}, std::move(ids)};
}

HideOstrelPlan HideOstrel::displayPlan(const CaptureChoice& choice, std::int32_t selfProcessID,
    const std::vector<HideCandidate>& apps, const std::vector<HideWindow>& windows,
    const std::vector<RunningApp>& runningApps)
{
    std::set<std::int32_t> hidden = HiddenApps::processIDs(choice.hiddenAppNames, runningApps);
    if (choice.hidesPrivateWindows) {
        for (std::int32_t processID : HiddenApps::privateProcessIDs(windows))
            hidden.insert(processID);
    }
    return plan(choice.hidesSelf, selfProcessID, apps, windows, hidden);
}

std::optional<HideOstrel::ApplicationExclusion> HideOstrel::applicationExclusion(const HideOstrelPlan& plan,
    std::int32_t selfProcessID, const std::vector<HideWindow>& windows, const std::set<std::uint32_t>& overlayWindowIDs)
{
    switch (plan.kind) {
    case HideOstrelPlan::Kind::windows:
        return std::nullopt;
    case HideOstrelPlan::Kind::applications:
        break;
    }
    // If the own process is already excluded, its overlays go with it. Otherwise the process is
    // excluded and its other windows are excepted: with process 500 owning overlay 7 and window 8,
    // 500 is added and 8 excepted, so only 7 disappears.
    if (overlayWindowIDs.empty() || plan.processIDs.count(selfProcessID) != 0)
        return ApplicationExclusion {plan.processIDs, {}};
    ApplicationExclusion exclusion {plan.processIDs, {}};
    exclusion.processIDs.insert(selfProcessID);
    for (const HideWindow& window : windows) {
        if (window.processID == selfProcessID && overlayWindowIDs.count(window.windowID) == 0)
            exclusion.exceptWindowIDs.insert(window.windowID);
    }
    return exclusion;
}

std::optional<std::set<std::uint32_t>> HideOstrel::excludedWindowIDs(const HideOstrelPlan& plan,
    const std::set<std::uint32_t>& overlayWindowIDs, const std::set<std::uint32_t>& knownWindowIDs)
{
    switch (plan.kind) {
    case HideOstrelPlan::Kind::applications:
        return std::nullopt;
    case HideOstrelPlan::Kind::windows:
        break;
    }
    // Overlays not among the known windows are left out: plan {3}, overlays {7, 9} and known {3,
    // 7} give {3, 7}.
    std::set<std::uint32_t> ids = plan.windowIDs;
    for (std::uint32_t id : overlayWindowIDs) {
        if (knownWindowIDs.count(id) != 0)
            ids.insert(id);
    }
    return ids;
}

// Flattens processes and overlays into window IDs; only windows in the given list can appear in
// the result.
std::set<std::uint32_t> HideOstrel::fallbackWindowIDs(const std::set<std::int32_t>& processIDs,
    const std::vector<HideWindow>& windows, const std::set<std::uint32_t>& overlayWindowIDs)
{
    std::set<std::uint32_t> ids;
    for (const HideWindow& window : windows) {
        if (processIDs.count(window.processID) != 0 || overlayWindowIDs.count(window.windowID) != 0)
            ids.insert(window.windowID);
    }
    return ids;
}

std::set<std::uint32_t> HideOstrel::ordinaryAppWindowIDs(const std::vector<WindowOwner>& windows,
    const std::set<std::uint32_t>& overlayWindowIDs)
{
    std::set<std::uint32_t> ids;
    for (const WindowOwner& window : windows) {
        if (overlayWindowIDs.count(window.windowID) == 0 && isOstrelApp(window.appName, ""))
            ids.insert(window.windowID);
    }
    return ids;
}

// Only a missing exception counts. With {8} excepted, ordinary windows {8, 11} make it stale; with
// {8, 11} excepted and only 8 left, it still holds. std::includes needs sorted ranges, which
// std::set provides.
bool HideOstrel::exceptionsAreStale(bool exceptingOwnWindows, const std::set<std::uint32_t>& exceptedWindowIDs,
    const std::vector<WindowOwner>& windows, const std::set<std::uint32_t>& overlayWindowIDs)
{
    if (!exceptingOwnWindows)
        return false;
    const std::set<std::uint32_t> ordinary = ordinaryAppWindowIDs(windows, overlayWindowIDs);
    return !std::includes(exceptedWindowIDs.begin(), exceptedWindowIDs.end(), ordinary.begin(), ordinary.end());
}

} // namespace ostrel
