// What a display capture keeps out: hidden applications, this program while it hides itself,
// and always its overlay windows; the overlay pump; whether the running stream still matches the
// listed sources; and the per-source targets of project mode.
#include "Capture/DisplayPreview.hpp"

#include "Capture/SourceBoard.hpp"
#include "Studio/CaptureChoice.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

// Delay between the first refresh for a noted overlay window and the follow-up one, which
// runOverlayRefresh schedules on the timer.
constexpr auto overlaySettle = std::chrono::milliseconds(400);

std::vector<RunningApp> runningAppsOf(const DisplayPreview::Content& content)
{
    return SourceBoard::runningApps(content.snapshot);
}

// The hiding rules worked out once for a choice and a listing. filterOf turns them into a filter,
// and rememberExcluded reads the same rules to record what the stream was given, so both have to
// come from keepOut with the same inputs.
struct KeepOut {
    HideOstrelPlan plan;
    std::optional<HideOstrel::ApplicationExclusion> exclusion;
};

KeepOut keepOut(const DisplayPreview::Content& content, const std::vector<std::string>& hidden, bool hidingSelf,
    bool hidingPrivateWindows, const std::set<std::uint32_t>& overlayWindowIDs)
{
    const std::vector<HideWindow> windows = SourceBoard::hideWindows(content.snapshot);
    // Only the hiding fields of this temporary choice are filled in. Its picture keeps its
    // default, so the plan depends on what is hidden and not on which screen is shown.
    CaptureChoice keptOut;
    keptOut.hiddenAppNames = hidden;
    keptOut.hidesSelf = hidingSelf;
    keptOut.hidesPrivateWindows = hidingPrivateWindows;
    HideOstrelPlan plan = HideOstrel::displayPlan(keptOut, content.selfProcessID,
        SourceBoard::hideCandidates(content.snapshot), windows, runningAppsOf(content));
    // The exclusion is worked out from the plan, so this has to run before the plan is moved into
    // the result.
    auto exclusion = HideOstrel::applicationExclusion(plan, content.selfProcessID, windows, overlayWindowIDs);
    return {std::move(plan), std::move(exclusion)};
}

std::set<std::uint32_t> listedWindowIDs(const DisplayPreview::Content& content)
{
    std::set<std::uint32_t> ids;
    for (const ShareableWindow& window : content.snapshot.windows)
        ids.insert(window.windowID);
    return ids;
}

// Tries three forms of exclusion in order. A plan that can be met by window IDs alone ends there.
// Otherwise whole processes are excluded, with some windows excepted. If none of those processes
// is listed as an application, their windows are named one by one instead. One form is filled in
// per filter, never a mix of excluded windows and excluded processes.
ScreenContentFilter filterOf(const ShareableScreen& display, const DisplayPreview::Content& content, const KeepOut& rules,
    const std::set<std::uint32_t>& overlayWindowIDs)
{
    ScreenContentFilter filter = ScreenContentFilter::display(display.displayID);
    const std::set<std::uint32_t> listed = listedWindowIDs(content);
    if (const auto windows = HideOstrel::excludedWindowIDs(rules.plan, overlayWindowIDs, listed)) {
        filter.excludedWindowIDs = *windows;
        return filter;
    }
    // Reached only when the plan gives no window list. This path counts on keepOut having produced
    // an exclusion for such a plan, so a change to one of those two HideOstrel calls must keep
    // them in step.
    const HideOstrel::ApplicationExclusion& exclusion = *rules.exclusion;
    for (const ShareableApplication& application : content.snapshot.applications) {
        if (exclusion.processIDs.count(application.processID) != 0)
            filter.excludedProcessIDs.insert(application.processID);
    }
    // Exceptions mean something only beside an excluded process, so they are added once one is
    // found. IDs missing from the listing are dropped: with exceptions 8 and 9 and only 8 listed,
    // the filter excepts 8.
    if (!filter.excludedProcessIDs.empty()) {
        for (std::uint32_t id : exclusion.exceptWindowIDs) {
            if (listed.count(id) != 0)
                filter.exceptedWindowIDs.insert(id);
        }
        return filter;
    }
    filter.excludedWindowIDs = HideOstrel::fallbackWindowIDs(exclusion.processIDs,
        SourceBoard::hideWindows(content.snapshot), overlayWindowIDs);
    return filter;
}

// Reads a whole decimal window number or nothing. One leading plus is taken off first because
// from_chars does not accept it. "+42" gives 42, while "", "-1", "++4" and "42a" give nullopt, as
// does "4294967296", which is one past the range of 32 bits.
std::optional<std::uint32_t> windowNumber(const std::string& text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// A window's side in whole pixels, at least 2 (an encoder takes no side below 2). X11 has no
// backing scale, so a window's frame is already its pixels: doubling it for a denser backing store
// would record a pixelated picture twice the window's size.
std::int64_t pixelSide(double points)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends at
    // 2.
    if (!(points >= 2))
        return 2;
    // The cap is applied while the value is still a double, since converting one that is too large
    // for the integer type is undefined. A side of 1279.9 becomes 1279, and an infinite one
    // becomes 2147483647.
    return static_cast<std::int64_t>(
        std::min(std::trunc(points), static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

// A window without an owning application stays in the list under an empty name, so each listed
// window has an entry when WindowCaptureDecision looks at them.
std::vector<WindowOwner> DisplayPreview::owners(const Content& content)
{
    std::vector<WindowOwner> owners;
    owners.reserve(content.snapshot.windows.size());
    for (const ShareableWindow& window : content.snapshot.windows)
        owners.push_back({window.windowID, window.owningApplication ? window.owningApplication->applicationName : ""});
    return owners;
}

DisplayPreview::Content DisplayPreview::shareableContent(bool) const
{
    ShareableContent& platform = m_services->content;
    Content content;
    content.snapshot = platform.snapshot();
    content.displays = platform.screens();
    content.selfProcessID = platform.selfProcessID();
    return content;
}

ScreenContentFilter DisplayPreview::displayFilter(const ShareableScreen& display, const Content& content,
    const std::vector<std::string>& hidden, bool hidingSelf, const std::set<std::uint32_t>& overlayWindowIDs)
{
    return filterOf(display, content, keepOut(content, hidden, hidingSelf, false, overlayWindowIDs), overlayWindowIDs);
}

// Returns nullopt when there is nothing to capture: the window is held back by the hiding rules,
// it is no longer listed, or the chosen display is not found. A window's filter carries no
// exclusions, so hidden programs matter there only through the decision made first.
std::optional<ScreenContentFilter> DisplayPreview::filter(const CaptureChoice& choice, const Content& content,
    const std::set<std::uint32_t>& overlayWindowIDs, std::uint32_t mainID)
{
    if (choice.picture.kind == CaptureChoice::Picture::Kind::window) {
        if (WindowCaptureDecision::decide(choice.picture, owners(content), choice.hiddenAppNames) != WindowCapture::show)
            return std::nullopt;
        if (listedWindowIDs(content).count(choice.picture.id) == 0)
            return std::nullopt;
        return ScreenContentFilter::window(choice.picture.id);
    }
    const std::optional<ShareableScreen> shown = display(choice.picture, content, mainID);
    if (!shown)
        return std::nullopt;
    const KeepOut rules
        = keepOut(content, choice.hiddenAppNames, choice.hidesSelf, choice.hidesPrivateWindows, overlayWindowIDs);
    return filterOf(*shown, content, rules, overlayWindowIDs);
}

// Records what the running stream keeps out, as the baseline for needsStreamSync, and clears the
// held-display state. It should be given the content and choice the stream's filter was built
// from; other values would make the next look report a change that is not there, or overlook a
// real one.
void DisplayPreview::rememberExcluded(const Content& content, const CaptureChoice& choice)
{
    m_heldDisplayID.reset();
    assign(m_displayHeld, false);
    m_compositor->setCaptureHeld(false);
    if (choice.picture.kind == CaptureChoice::Picture::Kind::window) {
        m_hiddenAppProcessIDs.clear();
        m_exceptingOwnWindows = false;
        m_exceptedWindowIDs.clear();
        return;
    }
    // What the sync compares this with is the hidden programs alone: a private window's program
    // kept in here would read as a change on every look.
    m_hiddenAppProcessIDs = HiddenApps::processIDs(choice.hiddenAppNames, runningAppsOf(content));
    const KeepOut rules
        = keepOut(content, choice.hiddenAppNames, choice.hidesSelf, choice.hidesPrivateWindows, m_overlayWindowIDs);
    // True when this program's process is excluded although it is not hiding itself: the exclusion
    // is there for its overlays, and its other windows are let through as exceptions. Those
    // exceptions go stale as windows open and close, so they are remembered for the sync.
    if (!choice.hidesSelf && !m_overlayWindowIDs.empty() && rules.exclusion
        && rules.exclusion->processIDs.count(content.selfProcessID) != 0) {
        m_exceptingOwnWindows = true;
        m_exceptedWindowIDs = rules.exclusion->exceptWindowIDs;
        return;
    }
    m_exceptingOwnWindows = false;
    m_exceptedWindowIDs.clear();
}

// The groups may overlap, and a window stays in the union until its last owner drops it. With one
// owner noting {5} and another {5, 7}, clearing the first still leaves {5, 7}.
std::set<std::uint32_t> DisplayPreview::mergedOverlayIDs(const std::map<std::string, std::set<std::uint32_t>>& groups)
{
    std::set<std::uint32_t> merged;
    for (const auto& [owner, ids] : groups)
        merged.insert(ids.begin(), ids.end());
    return merged;
}

bool DisplayPreview::isCapturingUnheld() const
{
    return m_capturing && !m_hold && !m_displayHeld && m_stream;
}

// The list replaces what this owner noted before; an empty one withdraws it. The union is stored
// even when nothing is being captured, so a later filter has it, but a refresh is started only
// when the union changed and a stream is running unheld.
void DisplayPreview::noteOverlayWindows(const std::vector<std::uint32_t>& windowIDs, const std::string& owner)
{
    std::set<std::uint32_t> ids(windowIDs.begin(), windowIDs.end());
    const auto group = m_overlayGroups.find(owner);
    if (group == m_overlayGroups.end() ? ids.empty() : group->second == ids)
        return;
    m_overlayGroups[owner] = std::move(ids);
    std::set<std::uint32_t> merged = mergedOverlayIDs(m_overlayGroups);
    if (merged == m_overlayWindowIDs)
        return;
    m_overlayWindowIDs = std::move(merged);
    if (!isCapturingUnheld())
        return;
    m_overlayDirty = true;
    pumpOverlayRefresh();
}

// Lets one refresh run at a time. While one is under way, a caller's dirty flag is enough: the
// loops in runOverlayRefresh pick it up, at the latest when the settle timer fires. The flag
// m_overlayRefreshing must therefore be cleared on every path that ends a refresh, or no later one
// would start.
void DisplayPreview::pumpOverlayRefresh()
{
    if (m_overlayRefreshing || !m_services)
        return;
    m_overlayRefreshing = true;
    std::weak_ptr<DisplayPreview> weak = weak_from_this();
    m_services->mainExecutor.post([weak] {
        if (const auto preview = weak.lock())
            preview->runOverlayRefresh();
    });
}

// A window that was just noted may not be listed yet; one more refresh after a short settle
// catches it whether or not another note came meanwhile.
void DisplayPreview::runOverlayRefresh()
{
    while (m_overlayDirty) {
        // Cleared before the call, not after, so a note that comes in while the size is being
        // applied causes another pass instead of being lost.
        m_overlayDirty = false;
        applyOutputSize();
    }
    // With no overlays left there is no late window to wait for, so the refresh ends without the
    // settle.
    if (m_overlayWindowIDs.empty()) {
        m_overlayRefreshing = false;
        return;
    }
    std::weak_ptr<DisplayPreview> weak = weak_from_this();
    m_services->timer.after(overlaySettle, [weak] {
        const auto preview = weak.lock();
        if (!preview)
            return;
        preview->m_overlayDirty = false;
        preview->applyOutputSize();
        while (preview->m_overlayDirty) {
            preview->m_overlayDirty = false;
            preview->applyOutputSize();
        }
        preview->m_overlayRefreshing = false;
    });
}

// A new window of this program matters only while the program is excluded for its overlays,
// because the window then needs an exception to be seen. When the program hides itself the window
// stays out anyway, and without overlays there is nothing to except it from.
void DisplayPreview::noteOrdinaryWindowOpened()
{
    if (!isCapturingUnheld() || m_choice.hidesSelf || m_overlayWindowIDs.empty())
        return;
    m_overlayDirty = true;
    pumpOverlayRefresh();
}

void DisplayPreview::setHidesSelf(bool hides)
{
    if (hides == m_choice.hidesSelf)
        return;
    CaptureChoice updated = m_choice;
    updated.hidesSelf = hides;
    // With a stream, the new choice is handed to use() while m_choice still holds the old one.
    // Without a stream there is no filter to rebuild, so storing the choice and announcing it is
    // enough.
    if (m_stream) {
        use(updated);
        return;
    }
    m_choice = std::move(updated);
    changed();
}

// Tells whether the stream no longer fits the listed sources. The hold is judged first, then the
// display's presence, then the hidden programs and the excepted windows. An absent displayIDs
// skips the presence check.
bool DisplayPreview::needsStreamSync(const CaptureChoice::Picture& picture, const std::vector<WindowOwner>& windows,
    const std::vector<std::string>& hidden, const std::vector<RunningApp>& runningApps,
    const std::optional<std::vector<std::uint32_t>>& displayIDs) const
{
    const WindowCapture decision = WindowCaptureDecision::decide(picture, windows, hidden);
    // A hold that still has the same reason needs no work, which keeps repeated looks from
    // restarting it. A changed reason, or a window that may be shown again, does.
    if (m_hold) {
        if (*m_hold != decision)
            return true;
        if (decision != WindowCapture::show)
            return false;
    } else if (decision != WindowCapture::show) {
        return true;
    }
    if (picture.kind == CaptureChoice::Picture::Kind::window)
        return false;
    if (picture.kind == CaptureChoice::Picture::Kind::display && displayIDs) {
        const bool found = std::find(displayIDs->begin(), displayIDs->end(), picture.id) != displayIDs->end();
        // For a display already held as lost, the question turns round: only its return calls for
        // a sync. If display 3 disappears, a look reports true; once 3 is the held ID, looks
        // report false until 3 is listed again.
        if (m_heldDisplayID) {
            if (*m_heldDisplayID == picture.id)
                return found;
            if (!found)
                return true;
        } else if (!found) {
            return true;
        }
    }
    // Process IDs are compared, not names, so a hidden program that quit and started again under a
    // new ID counts as a change although the list of names is the same.
    if (HiddenApps::processIDs(hidden, runningApps) != m_hiddenAppProcessIDs)
        return true;
    return HideOstrel::exceptionsAreStale(m_exceptingOwnWindows, m_exceptedWindowIDs, windows, m_overlayWindowIDs);
}

// The epoch is checked beside the choice because an equal choice alone is not enough: a stamp from
// another epoch no longer applies.
bool DisplayPreview::choiceRefreshStillApplies(const ChoiceRefreshStamp& stamp) const
{
    return stamp.choice == m_choice && stamp.epoch == m_choiceEpoch;
}

std::variant<IsoTarget, IsoTargetError> DisplayPreview::isoTarget(ProjectSourceKind kind, const std::string& deviceID,
    const ScreenPrivacy& privacy, const Content& content, std::uint32_t mainID)
{
    const auto displayTarget = [&](const ShareableScreen& display) -> std::variant<IsoTarget, IsoTargetError> {
        return IsoTarget {displayFilter(display, content, privacy.hiddenAppNames, privacy.hidesSelf,
                              privacy.overlayWindowIDs),
            static_cast<std::int64_t>(display.frame.width), static_cast<std::int64_t>(display.frame.height)};
    };
    switch (kind) {
    // Sound is captured through a display filter, so some display has to carry it: the main one if
    // listed, otherwise the first. The privacy rules go into that filter as they do for a picture.
    case ProjectSourceKind::systemAudio: {
        if (content.displays.empty())
            return IsoTargetError::missing;
        const auto main = std::find_if(content.displays.begin(), content.displays.end(),
            [&](const ShareableScreen& display) { return display.displayID == mainID; });
        return displayTarget(main != content.displays.end() ? *main : content.displays.front());
    }
    case ProjectSourceKind::window: {
        const std::optional<std::uint32_t> number = windowNumber(deviceID);
        if (!number)
            return IsoTargetError::missing;
        const auto window = std::find_if(content.snapshot.windows.begin(), content.snapshot.windows.end(),
            [&](const ShareableWindow& listed) { return listed.windowID == *number; });
        if (window == content.snapshot.windows.end())
            return IsoTargetError::missing;
        // Checked after the listing, so a window that is gone reports missing and only one that
        // exists but may not be shown reports hidden.
        if (WindowCaptureDecision::decide(CaptureChoice::Picture::window(*number), owners(content), privacy.hiddenAppNames)
            != WindowCapture::show)
            return IsoTargetError::hidden;
        return IsoTarget {ScreenContentFilter::window(*number), pixelSide(window->frame.width),
            pixelSide(window->frame.height)};
    }
    case ProjectSourceKind::display:
    case ProjectSourceKind::camera:
    case ProjectSourceKind::microphone:
        break;
    }
    // Display IDs are compared as text, so the stored form must match exactly: "3" finds display
    // 3, but "+3" or "03" does not, although windowNumber would accept both.
    const auto display = std::find_if(content.displays.begin(), content.displays.end(),
        [&](const ShareableScreen& listed) { return std::to_string(listed.displayID) == deviceID; });
    if (display == content.displays.end())
        return IsoTargetError::missing;
    return displayTarget(*display);
}

} // namespace ostrel
