/*
 * Gives each shell page a display text and a menu id, and finds a page from its menu id. The
 * reverse lookup compares against menuID itself, so a renamed id needs changing in one switch,
 * apart from the project name it rejects by hand.
 */
#include "App/ShellModel.hpp"

namespace ostrel {

std::string_view ShellSections::rawValue(ShellSection section)
{
    switch (section) {
    case ShellSection::quick: return "Quick";
    case ShellSection::studio: return "Studio";
    case ShellSection::library: return "Library";
    case ShellSection::editor: return "Editor";
    case ShellSection::goLive: return "Go live";
    case ShellSection::project: return "Project";
    case ShellSection::looks: return "Looks";
    case ShellSection::settings: return "Settings";
    }
    return "Quick";
}

std::string_view ShellSections::menuID(ShellSection section)
{
    switch (section) {
    case ShellSection::quick: return "quick";
    case ShellSection::studio: return "studio";
    case ShellSection::library: return "library";
    case ShellSection::editor: return "editor";
    case ShellSection::goLive: return "live";
    case ShellSection::project: return "project";
    case ShellSection::looks: return "looks";
    case ShellSection::settings: return "settings";
    }
    return "quick";
}

std::optional<ShellSection> ShellSections::fromMenu(std::string_view name)
{
    // Must come before the loop, which would otherwise find the project page through its menu id.
    // Matching is exact: "live" gives the go-live page, while "Go live" and "Live" give none.
    if (name == "project")
        return std::nullopt;
    for (ShellSection section : allCases) {
        if (menuID(section) == name)
            return section;
    }
    return std::nullopt;
}

} // namespace ostrel
