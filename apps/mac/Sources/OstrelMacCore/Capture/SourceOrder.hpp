// How the source pickers order, filter and name what the board lists, and which windows never
// belong in a picker: displays left to right; windows, devices and application names
// alphabetically (case-insensitive, ICU root collation, stable); the window filter by privacy,
// file-browser prefix and typed query; display labels and the picture's title. Pure functions;
// nothing throws; any thread (the board calls them on the main thread).
#pragma once

#include "Capture/ListedDevice.hpp"
#include "Capture/ListedWindow.hpp"
#include "Studio/CaptureChoice.hpp"
#include "Studio/ListedDisplay.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::SourceOrder {

// The device choice against the listed ids, compared exactly.
[[nodiscard]] KeptDevice kept(const DeviceChoice& choice, const std::vector<std::string>& available);

// The main display when listed, else the first one; none for no displays.
[[nodiscard]] std::optional<ListedDisplay> automatic(const std::vector<ListedDisplay>& displays, std::uint32_t mainID);
[[nodiscard]] std::optional<ListedDisplay> selectedDisplay(const CaptureChoice::Picture& picture,
    const std::vector<ListedDisplay>& displays, std::uint32_t mainID);

// By origin x, then y, then id; stable.
[[nodiscard]] std::vector<ListedDisplay> displaysLeftToRight(std::vector<ListedDisplay> displays);

// Alphabetical orders of the lists the board builds; stable, case-insensitive.
[[nodiscard]] bool alphabeticallyBefore(std::string_view lhs, std::string_view rhs);
[[nodiscard]] std::vector<ListedWindow> windowsByLabel(std::vector<ListedWindow> windows);
[[nodiscard]] std::vector<ListedDevice> devicesByName(std::vector<ListedDevice> devices);
[[nodiscard]] std::vector<std::string> namesAlphabetically(std::vector<std::string> names);

// The window picker's filter; the survivors keep their input order.
[[nodiscard]] std::vector<ListedWindow> windows(const std::vector<ListedWindow>& windows, bool hidingPrivate,
    bool hidingFinder, std::string_view query, const std::function<std::string(const ListedWindow&)>& alias);
[[nodiscard]] bool windowMatches(std::string_view label, std::string_view alias, std::string_view query);
[[nodiscard]] bool isFinderWindowLabel(std::string_view label);

// The trimmed alias when not blank, else the trimmed system name when not blank, else "Display".
[[nodiscard]] std::string label(std::string_view systemName, const std::optional<std::string>& alias);
[[nodiscard]] std::string screenTitle(const CaptureChoice::Picture& picture, const std::vector<ListedDisplay>& displays,
    std::uint32_t mainID, const std::function<std::string(const ListedDisplay&)>& label);


// Password managers, the keychain, and a lock screen of one of them.
[[nodiscard]] bool isPrivateWindow(std::string_view app, std::string_view title);
// System chrome: panels, docks, permission prompts, thin strips and small tiles. An application
// alone is tested with an empty title and 1000 x 1000.
[[nodiscard]] bool isUtilityWindow(std::string_view app, std::string_view title, std::int64_t width, std::int64_t height);

} // namespace ostrel::SourceOrder
