// The texts and menu names of the eight pages a main window can show, and the one-field record
// that names one of them. Plain values: no files, no threads; safe from any thread. Nothing here
// throws.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class ShellSection { quick, studio, library, editor, goLive, project, looks, settings };

namespace ShellSections {

inline constexpr std::array<ShellSection, 8> allCases{ShellSection::quick, ShellSection::studio,
    ShellSection::library, ShellSection::editor, ShellSection::goLive, ShellSection::project,
    ShellSection::looks, ShellSection::settings};

// The page's own text ("Go live" has a blank and a lower-case second word); also its id.
[[nodiscard]] std::string_view rawValue(ShellSection section);
// The page ids of the menu's screen commands: "quick", "studio", "library", "editor", "live",
// "looks", "settings"; "project" and every other name give none.
[[nodiscard]] std::optional<ShellSection> fromMenu(std::string_view name);
// The page id used by the menu snapshot and the shortcut matcher ("live" for the go-live page).
[[nodiscard]] std::string_view menuID(ShellSection section);

} // namespace ShellSections

struct ShellModel {
    ShellSection section = ShellSection::quick;
    bool operator==(const ShellModel&) const = default;
};

} // namespace ostrel
