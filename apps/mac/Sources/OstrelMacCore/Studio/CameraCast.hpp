// The camera cast: one camera seat per layout, keyed by the layout's catalog name. Pure functions
// over casts: each edit takes the saved cast and returns the new one, and every seat that goes in
// or out passes through normalize, so stored casts keep the seat invariants (members valid and
// unique; active empty only without members and otherwise a member; second differs from active
// and is empty or a member). The source catalogue keeps the cast under "cameraCasts" of
// device-choice.json.
//
// Nothing fails or throws; unknown layout names give none, the empty seat or the unchanged cast.
#pragma once

#include "Studio/CameraSeat.hpp"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ostrel {

namespace CameraCast {

// A cast: the seat of each layout, by the layout's catalog name.
using Cast = std::map<std::string, CameraSeat>;

// The catalog name of a layout title or catalog name in any letter case, with spaces or hyphens
// for underscores; none for anything else (camel-case raw values included).
[[nodiscard]] std::optional<std::string> layoutKey(std::string_view name);

[[nodiscard]] CameraSeat normalize(const CameraSeat& seat);

// The stored value of any JSON type as a cast; seats without members are kept.
[[nodiscard]] Cast read(const nlohmann::json& value);
// The stored object: only known layouts whose seat has members.
[[nodiscard]] nlohmann::json object(const Cast& cast);

// The normalised seat under `key`, or the key removed when the seat has no members.
[[nodiscard]] Cast stored(const CameraSeat& seat, const std::string& key, const Cast& saved);
[[nodiscard]] std::optional<Cast> merge(std::string_view layout, const CameraSeat& seat, const Cast& into);

[[nodiscard]] CameraSeat seat(std::string_view layout, const Cast& saved);
[[nodiscard]] std::optional<Cast> setSecond(std::string_view id, std::string_view layout, const Cast& saved);
[[nodiscard]] Cast toggle(std::string_view id, std::string_view layout, const Cast& saved);
// The new cast, and whether the camera became active (true even when it already was).
[[nodiscard]] std::pair<Cast, bool> activate(std::string_view id, std::string_view layout, const Cast& saved);
[[nodiscard]] std::optional<Cast> adoptProgram(std::string_view id, std::string_view layout, const Cast& saved);

} // namespace CameraCast
} // namespace ostrel
