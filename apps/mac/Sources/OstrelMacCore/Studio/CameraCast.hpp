// The cameras of each studio layout: which ones belong to it, which is on program and which is
// the second camera, keyed by the layout's catalog name, and their form in the device choice
// file. Every operation returns a normalised map; nothing throws; any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

struct CameraSeat {
    std::string active;
    std::vector<std::string> members;
    std::string second;
    bool operator==(const CameraSeat&) const = default;
};

using CameraCasts = std::map<std::string, CameraSeat>;

namespace CameraCast {

// Trimmed, lower-cased, spaces and hyphens as underscores, and then a layout's catalog name.
[[nodiscard]] std::optional<std::string> layoutKey(std::string_view layout);
// Members cleaned and unique, active first among them, second a member other than active.
[[nodiscard]] CameraSeat normalised(const CameraSeat& seat);
[[nodiscard]] CameraSeat seat(std::string_view layout, const CameraCasts& saved);
[[nodiscard]] std::optional<CameraCasts> setSecond(std::string_view id, std::string_view layout, const CameraCasts& saved);
[[nodiscard]] CameraCasts toggle(std::string_view id, std::string_view layout, const CameraCasts& saved);
[[nodiscard]] std::pair<CameraCasts, bool> activate(std::string_view id, std::string_view layout, const CameraCasts& saved);
[[nodiscard]] std::optional<CameraCasts> adoptProgram(std::string_view id, std::string_view layout, const CameraCasts& saved);
[[nodiscard]] CameraCasts stored(const CameraSeat& seat, const std::string& key, const CameraCasts& saved);

// The "cameraCasts" value of the device choice file (or none) read as casts; anything
// unreadable is skipped.
[[nodiscard]] CameraCasts read(const nlohmann::json* value);
[[nodiscard]] nlohmann::json object(const CameraCasts& casts);

} // namespace CameraCast
} // namespace ostrel
