/*
 * Turns the raw device, display and window lists into what the pickers show, by value and without
 * touching the caller's data. The three name sorts share one comparison, alphabeticallyBefore,
 * which asks a per-thread ICU collator and falls back to lowercased bytes when ICU fails. The
 * window filter runs privacy, then the Finder prefix, then the typed query, while utility windows
 * are judged by a separate test that it does not call. Apart from that collator nothing is kept
 * between calls.
 */
#include "Capture/SourceOrder.hpp"

#include "Support/Text.hpp"

#include <unicode/coll.h>

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>

namespace ostrel {

namespace {

// Entries must be lowercase, since they are compared with lowercased text. The array size must
// equal the number of entries: a spare slot would be an empty word, which is found in every text
// and would make every window private.
constexpr std::array<std::string_view, 9> privateWords {
    "1password", "bitwarden", "keepass", "lastpass", "dashlane", "enpass", "nordpass", "roboform", "proton pass"};

constexpr std::array<std::string_view, 18> utilityApps {"Control Center", "ControlCenter", "Dock", "SystemUIServer",
    "Notification Center", "NotificationCenter", "UserNotificationCenter", "Window Server", "Spotlight", "loginwindow",
    "Wallpaper", "TextInputMenuAgent", "WindowManager", "Window Manager", "universalAccessAuthWarn", "SecurityAgent",
    "CoreServicesUIAgent", "AirPlayUIAgent"};

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool mentionsPrivateWord(std::string_view text)
{
    const std::string lower = lowercased(text);
    return std::any_of(privateWords.begin(), privateWords.end(), [&](std::string_view word) { return contains(lower, word); });
}

// Case-insensitive, accent-sensitive, the same whatever the machine's language. One collator per
// thread, because ICU collators must not be shared between threads.
icu::Collator* collator()
{
    // Built on a thread's first call and kept until that thread ends. A failed creation is stored
    // as null and not retried, so that thread keeps using the fallback order.
    thread_local std::unique_ptr<icu::Collator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        // Secondary strength ignores case but keeps accents apart: "Zoom" equals "zoom", while
        // "resume" and "résumé" differ.
        if (made && U_SUCCESS(status))
            made->setStrength(icu::Collator::SECONDARY);
        else
            made.reset();
        return made;
    }();
    return instance.get();
}

} // namespace

KeptDevice SourceOrder::kept(const DeviceChoice& choice, const std::vector<std::string>& available)
{
    switch (choice.kind) {
    case DeviceChoice::Kind::automatic:
        return {};
    case DeviceChoice::Kind::chosen:
        // An id missing from the list is reported as unplugged together with the id, so the caller
        // can still tell which device was chosen.
        if (std::find(available.begin(), available.end(), choice.id) != available.end())
            return {KeptDevice::Kind::chosen, choice.id};
        return {KeptDevice::Kind::unplugged, choice.id};
    }
    return {};
}

std::optional<ListedDisplay> SourceOrder::automatic(const std::vector<ListedDisplay>& displays, std::uint32_t mainID)
{
    if (displays.empty())
        return std::nullopt;
    for (const ListedDisplay& display : displays) {
        if (display.displayID == mainID)
            return display;
    }
    return displays.front();
}

std::optional<ListedDisplay> SourceOrder::selectedDisplay(const CaptureChoice::Picture& picture,
    const std::vector<ListedDisplay>& displays, std::uint32_t mainID)
{
    switch (picture.kind) {
    case CaptureChoice::Picture::Kind::display:
        for (const ListedDisplay& display : displays) {
            if (display.displayID == picture.id)
                return display;
        }
        // A chosen display that is gone gives none; it is not replaced by the main display, which
        // only the automatic choice uses.
        return std::nullopt;
    case CaptureChoice::Picture::Kind::window:
        return std::nullopt;
    case CaptureChoice::Picture::Kind::automatic:
        return automatic(displays, mainID);
    }
    return std::nullopt;
}

std::vector<ListedDisplay> SourceOrder::displaysLeftToRight(std::vector<ListedDisplay> displays)
{
    std::stable_sort(displays.begin(), displays.end(), [](const ListedDisplay& lhs, const ListedDisplay& rhs) {
        // Origins may be negative: displays at x -1920 and 0 come out in that order. The id
        // settles equal origins, so mirrored displays do not depend on the order they were listed
        // in.
        return std::tie(lhs.originX, lhs.originY, lhs.displayID) < std::tie(rhs.originX, rhs.originY, rhs.displayID);
    });
    return displays;
}

bool SourceOrder::alphabeticallyBefore(std::string_view lhs, std::string_view rhs)
{
    if (icu::Collator* instance = collator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = instance->compareUTF8(
            icu::StringPiece(lhs.data(), static_cast<std::int32_t>(lhs.size())),
            icu::StringPiece(rhs.data(), static_cast<std::int32_t>(rhs.size())), status);
        if (U_SUCCESS(status))
            return result == UCOL_LESS;
    }
    return lowercased(lhs) < lowercased(rhs);
}

std::vector<ListedWindow> SourceOrder::windowsByLabel(std::vector<ListedWindow> windows)
{
    std::vector<std::pair<std::string, ListedWindow>> labelled;
    labelled.reserve(windows.size());
    // Each label is computed once here instead of at every comparison. std::move is only a cast,
    // so label() has run before the pair takes the window's contents.
    for (ListedWindow& window : windows)
        labelled.emplace_back(window.label(), std::move(window));
    std::stable_sort(labelled.begin(), labelled.end(),
        [](const auto& lhs, const auto& rhs) { return alphabeticallyBefore(lhs.first, rhs.first); });
    std::vector<ListedWindow> sorted;
    sorted.reserve(labelled.size());
    for (auto& entry : labelled)
        sorted.push_back(std::move(entry.second));
    return sorted;
}

std::vector<ListedDevice> SourceOrder::devicesByName(std::vector<ListedDevice> devices)
{
    std::stable_sort(devices.begin(), devices.end(),
        [](const ListedDevice& lhs, const ListedDevice& rhs) { return alphabeticallyBefore(lhs.name, rhs.name); });
    return devices;
}

std::vector<std::string> SourceOrder::namesAlphabetically(std::vector<std::string> names)
{
    std::stable_sort(names.begin(), names.end(), alphabeticallyBefore);
    return names;
}

std::vector<ListedWindow> SourceOrder::windows(const std::vector<ListedWindow>& windows, bool hidingPrivate,
    bool hidingFinder, std::string_view query, const std::function<std::string(const ListedWindow&)>& alias)
{
    std::vector<ListedWindow> kept;
    for (const ListedWindow& window : windows) {
        if (hidingPrivate && isPrivateWindow(window.appName, window.title))
            continue;
        const std::string windowLabel = window.label();
        if (hidingFinder && isFinderWindowLabel(windowLabel))
            continue;
        // The alias callback must not be empty; it runs only for windows that passed both hiding
        // tests.
        if (windowMatches(windowLabel, alias(window), query))
            kept.push_back(window);
    }
    return kept;
}

bool SourceOrder::windowMatches(std::string_view label, std::string_view alias, std::string_view query)
{
    const std::string wanted = lowercased(trimmed(query));
    if (wanted.empty())
        return true;
    std::string haystack(label);
    // The space keeps the end of the label from running into the alias: "Notes" with alias "Demo"
    // does not match "sde". The query is one substring, not separate words.
    haystack += ' ';
    haystack += alias;
    return contains(lowercased(haystack), wanted);
}

bool SourceOrder::isFinderWindowLabel(std::string_view label)
{
    // Case-sensitive prefix test; substr shortens itself for labels under six characters.
    return label.substr(0, 6) == "Finder";
}

std::string SourceOrder::label(std::string_view systemName, const std::optional<std::string>& alias)
{
    if (alias && !isBlank(*alias))
        return trimmed(*alias);
    if (!isBlank(systemName))
        return trimmed(systemName);
    return "Display";
}

std::string SourceOrder::screenTitle(const CaptureChoice::Picture& picture, const std::vector<ListedDisplay>& displays,
    std::uint32_t mainID, const std::function<std::string(const ListedDisplay&)>& label)
{
    // Must come before the lookup, which gives none for a window and would title it "Screen".
    if (picture.kind == CaptureChoice::Picture::Kind::window)
        return "Window";
    const std::optional<ListedDisplay> display = selectedDisplay(picture, displays, mainID);
    return display ? label(*display) : "Screen";
}

// The application name may contain a listed word anywhere, but a title must equal one, so a web
// page titled "Bitwarden pricing" stays visible. The exception is a title that has both "lock
// screen" and a listed word.
bool SourceOrder::isPrivateWindow(std::string_view app, std::string_view title)
{
    if (mentionsPrivateWord(app))
        return true;
    const std::string appName = lowercased(trimmed(app));
    if (appName == "passwords" || appName == "keychain access")
        return true;
    const std::string titleText = lowercased(trimmed(title));
    // Tested separately because the title must match in full, and "keepassxc" is not equal to the
    // listed "keepass".
    if (titleText == "keepassxc"
        || std::find(privateWords.begin(), privateWords.end(), titleText) != privateWords.end())
        return true;
    return contains(lowercased(title), "lock screen") && mentionsPrivateWord(title);
}

bool SourceOrder::isUtilityWindow(std::string_view app, std::string_view title, std::int64_t width, std::int64_t height)
{
    const std::string appName = lowercased(app);
    if (std::any_of(utilityApps.begin(), utilityApps.end(),
            [&](std::string_view name) { return lowercased(name) == appName; }))
        return true;
    if (contains(appName, "authwarn"))
        return true;
    const std::string titleText = trimmed(title);
    // Checked before lowercasing, so the prefix is case-sensitive.
    if (titleText.rfind("Item-", 0) == 0)
        return true;
    const std::string lowerTitle = lowercased(titleText);
    if (lowerTitle == "logo" || lowerTitle == "status" || lowerTitle == "accessibility access")
        return true;
    if (contains(lowerTitle, "would like to access") || contains(lowerTitle, "wants to access"))
        return true;
    // Sizes count by magnitude. A strip of 480 x 64 is utility, 481 x 64 is not; a tile of 120 x
    // 120 is, 121 x 120 is not. A size of 0 x 0 fails both tests, so an unknown size alone does
    // not exclude a window.
    const std::int64_t w = width < 0 ? -width : width;
    const std::int64_t h = height < 0 ? -height : height;
    if (h >= 1 && h <= 64 && w <= 480)
        return true;
    return w >= 1 && w <= 120 && h <= 120;
}

} // namespace ostrel
