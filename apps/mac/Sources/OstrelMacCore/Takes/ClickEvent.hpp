// One recorded click, drag or key of a take, on the take's picture clock and in the recorded
// picture's pixels. parse() throws EditorError("damaged") for a refused value. A plain value.
#pragma once

#include "Takes/ZoomEdit.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct ClickEvent {
    std::string id;
    std::uint64_t timeMs = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t displayId = 0;
    std::uint8_t button = 0;
    std::string kind;
    std::optional<std::string> key; // the key name of a key event
    std::optional<ZoomEdit> zoom;

    // "key" and "zoom" are written only when set.
    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static ClickEvent parse(const nlohmann::json& value);

    bool operator==(const ClickEvent&) const = default;
};

} // namespace ostrel
