// The application's seven command menus, computed from a snapshot of the studio state by one pure
// function. Items carry the command ids that the studio controller performs. No user-interface
// types; safe from any thread; nothing throws.
#pragma once

#include "App/MenuKeys.hpp"
#include "Studio/FramePicture.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

struct AppMenuPreset {
    std::string id;
    std::string name;
    bool operator==(const AppMenuPreset&) const = default;
};

// A display the focused window may show, as its screen picker lists it.
struct AppMenuDisplay {
    std::uint32_t id = 0;
    std::string label;
    bool current = false;
    bool operator==(const AppMenuDisplay&) const = default;
};

struct AppMenuState {
    std::string section = "quick"; // page id of the focused window ("live" for the go-live page)
    bool reviewing = false;
    bool recording = false;
    bool publishing = false;
    std::string screenLabel;
    std::vector<AppMenuDisplay> displays;
    std::string cameraLabel;
    bool cameraHidden = false;
    FrameFit frameFit = FrameFit::fill;
    std::string layoutID; // catalog name of the current studio layout
    bool layoutsEnabled = true;
    std::vector<AppMenuPreset> presets;
    std::string activePresetID;
    ShortcutBindings bindings;
    bool operator==(const AppMenuState&) const = default;
};

struct AppMenuItem {
    std::string id;
    std::string label;
    std::optional<MenuKey> key;
    bool enabled = true;
    bool current = false;
    bool operator==(const AppMenuItem&) const = default;
};

struct AppMenuGroup {
    std::string id;
    std::string label;
    std::vector<AppMenuItem> items;
    bool operator==(const AppMenuGroup&) const = default;
};

namespace AppMenu {

using Entry = std::pair<std::string_view, std::string_view>;

// The screen commands as (screen id, label), in menu order.
inline constexpr std::array<Entry, 7> screens{{{"quick", "Quick"}, {"studio", "Studio"},
    {"review", "Review"}, {"library", "Library"}, {"editor", "Editor"}, {"live", "Go Live"},
    {"settings", "Settings"}}};

// The layouts as (catalog name, label), in the studio's layout order.
inline constexpr std::array<Entry, 9> layouts{{{"pip", "Picture in picture"},
    {"side_by_side", "Side by side"}, {"full", "Full"}, {"full_camera", "Full camera"},
    {"three_way", "Three way"}, {"grid", "Grid"}, {"presenter_slides", "Presenter slides"},
    {"smart", "Smart"}, {"custom", "Custom"}}};

// The most presets the studio keeps; "add-preset" is disabled at this count.
inline constexpr std::size_t presetLimit = 5;

// Always seven groups in the order displays, screens, record, presets, layouts, camera, prompter.
[[nodiscard]] std::vector<AppMenuGroup> groups(const AppMenuState& state);

} // namespace AppMenu
} // namespace ostrel
