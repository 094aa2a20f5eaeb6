// One studio preset as the studio uses it, the devices it asks for, and the preset list that
// every preset operation answers with. Plain values, compared field by field; any thread.
#pragma once

#include "Studio/LookSetup.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct StudioPresetRecord {
    std::string id; // "preset-<n>" for presets made here; never empty
    std::string name;
    std::string layout = "pip"; // a layout's catalog name, kept as stored
    std::string scene = "screen"; // "screen", "camera" or "screen_and_camera" ("both" when applied)
    std::map<std::string, std::string> displayNames; // keyed by the stable display key
    std::string cameraID; // empty when none
    std::vector<std::string> microphoneIDs; // the first one is used
    std::optional<std::vector<std::uint32_t>> smartScreens; // none when the row has no list
    LookSetup setup;

    bool operator==(const StudioPresetRecord&) const = default;
};

struct PresetDeviceChoice {
    std::optional<std::string> cameraID;
    std::optional<std::string> microphoneID;
    std::map<std::string, std::string> displayNames;

    bool operator==(const PresetDeviceChoice&) const = default;
};

struct StudioPresetList {
    std::vector<StudioPresetRecord> presets; // in catalog order
    std::string activeID; // not checked against the list; empty when none
    std::string message; // empty unless the catalog could not be read

    bool operator==(const StudioPresetList&) const = default;
};

} // namespace ostrel
