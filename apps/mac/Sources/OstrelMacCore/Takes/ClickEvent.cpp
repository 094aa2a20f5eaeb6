/*
 * Converts a click event to and from JSON. Reading goes member by member and stops at the first
 * refused value by throwing, so a caller never receives a half-filled event.
 */
#include "Takes/ClickEvent.hpp"

#include "Takes/SideFileDetail.hpp"

#include <limits>

namespace ostrel {

nlohmann::json ClickEvent::json() const
{
    nlohmann::json object = {{"id", id}, {"time_ms", timeMs}, {"x", x}, {"y", y}, {"display_id", displayId},
        {"button", button}, {"kind", kind}};
    if (key)
        object["key"] = *key;
    if (zoom)
        object["zoom"] = zoom->json();
    return object;
}

// Compares with the largest value of the target type before narrowing, because the cast alone
// would wrap without notice: 256 read for the 8-bit button would become 0, a different button,
// where this throws instead.
template<typename Narrow>
static Narrow boundedInteger(const nlohmann::json* value)
{
    const auto number = detail::requiredInteger(value);
    if (number > std::numeric_limits<Narrow>::max())
        throw EditorError::damaged();
    return static_cast<Narrow>(number);
}

ClickEvent ClickEvent::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    ClickEvent event;
    event.id = detail::requiredString(member(value, "id"));
    event.timeMs = detail::requiredInteger(member(value, "time_ms"));
    event.x = jsonInt32(member(value, "x"));
    event.y = jsonInt32(member(value, "y"));
    event.displayId = boundedInteger<std::uint32_t>(member(value, "display_id"));
    event.button = boundedInteger<std::uint8_t>(member(value, "button"));
    event.kind = detail::requiredString(member(value, "kind"));
    event.key = optionalString(member(value, "key"));
    event.zoom = optionalZoom(member(value, "zoom"));
    return event;
}

} // namespace ostrel
