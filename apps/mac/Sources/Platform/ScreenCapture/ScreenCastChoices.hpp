// What the desktop shared before on a Wayland session, kept in the stored user settings
// ("ostrel.screenCast.restoreTokens") so the desktop need not ask again: per source, the desktop's
// restore token with the name and place of what it shared. A source is "display:<id>" or
// "window:<id>"; a value is {"token", "name", "x", "y", "width", "height", "used"}, or, as older
// versions kept it, the token alone. The ids of the desktop's own chooser are never stored.
//
// A token is a credential of a kind: it goes nowhere but the settings file (owner-only) and the
// portal, and is never logged.
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class UserDefaults;

struct ScreenCastChoice {
    ScreenContentFilter::Kind kind = ScreenContentFilter::Kind::display;
    std::uint32_t id = 0;
    std::string token;
    std::string name; // what the desktop told of it; a word for it when it told nothing
    // Where the desktop put it, in its own pixels; none when the desktop did not say.
    std::optional<std::int32_t> x;
    std::optional<std::int32_t> y;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::int64_t used = 0; // rises with each share; 0 for a token kept by an older version
    bool operator==(const ScreenCastChoice&) const = default;
};

// What a Start of the desktop's cast said of the stream it shares.
struct ScreenCastShared {
    std::optional<std::int32_t> x;
    std::optional<std::int32_t> y;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
};

namespace ScreenCastChoices {

inline constexpr const char* settingsKey = "ostrel.screenCast.restoreTokens";
// The catalogue's entries for the desktop's own chooser: a source the desktop asks for each time.
inline constexpr std::uint32_t chooserDisplayID = 0xFFFFFFF0u;
inline constexpr std::uint32_t chooserWindowID = 0xFFFFFFF1u;
inline constexpr const char* chooserDisplayName = "Display chosen on the desktop";
inline constexpr const char* chooserWindowName = "Window chosen on the desktop";

[[nodiscard]] std::uint32_t chooserID(ScreenContentFilter::Kind kind);
[[nodiscard]] std::uint32_t sourceID(const ScreenContentFilter& filter);

// Every stored choice with a token, the most recently shared first; values that are neither a
// token nor a choice are passed over.
[[nodiscard]] std::vector<ScreenCastChoice> load(const UserDefaults& settings);
[[nodiscard]] std::optional<ScreenCastChoice> find(const UserDefaults& settings, ScreenContentFilter::Kind kind,
    std::uint32_t id);
// Keeps the new token of a share: under the choice that was asked for (`askedID`) when the desktop
// shared the same thing again, else under the choice of that name and place, made when there is
// none. A token the desktop gave in place of the asked choice's spends that one, so it goes.
// Returns the id of the choice the token is kept under.
std::uint32_t keep(UserDefaults& settings, ScreenContentFilter::Kind kind, std::uint32_t askedID,
    const ScreenCastShared& shared, const std::string& token);
// Drops the token of one choice (one the desktop refused).
void forget(UserDefaults& settings, ScreenContentFilter::Kind kind, std::uint32_t id);

// The name of what the desktop shared, from its size and place.
[[nodiscard]] std::string name(ScreenContentFilter::Kind kind, const ScreenCastShared& shared);

} // namespace ScreenCastChoices

} // namespace ostrel
