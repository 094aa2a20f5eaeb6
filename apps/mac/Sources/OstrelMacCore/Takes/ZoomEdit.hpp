// A zoom the click-zoom editor set on one recorded input event. parse() throws
// EditorError("damaged") unless "magnitude", "duration_ms" and "easing" hold their types.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct ZoomEdit {
    double magnitude = 1.0;
    std::uint64_t durationMs = 800;
    std::string easing = "ease-in-out";

    [[nodiscard]] static ZoomEdit standard() { return {}; }

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static ZoomEdit parse(const nlohmann::json& value);

    bool operator==(const ZoomEdit&) const = default;
};

// Absent or null: no zoom; anything else through ZoomEdit::parse.
[[nodiscard]] std::optional<ZoomEdit> optionalZoom(const nlohmann::json* value);

} // namespace ostrel
