/*
 * Converts a bubble segment to a JSON object and back under the same eleven keys, so what json()
 * writes, parse() can take in again.
 */
#include "Takes/BubbleSegment.hpp"

#include "Takes/SideFileDetail.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

nlohmann::json BubbleSegment::json() const
{
    return {{"id", id}, {"start_ms", startMs}, {"end_ms", endMs}, {"x", x}, {"y", y}, {"size", size},
        {"shape", shape}, {"border", border}, {"mirror", mirror}, {"hidden", hidden}, {"look", look.json()}};
}

// The shape name is kept as written and the start is not compared with the end; code that needs a
// known shape or a non-empty span has to test for that itself.
BubbleSegment BubbleSegment::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    BubbleSegment segment;
    segment.id = detail::requiredString(member(value, "id"));
    segment.startMs = detail::requiredInteger(member(value, "start_ms"));
    segment.endMs = detail::requiredInteger(member(value, "end_ms"));
    segment.x = jsonDouble(member(value, "x"));
    segment.y = jsonDouble(member(value, "y"));
    segment.size = jsonDouble(member(value, "size"));
    segment.shape = detail::requiredString(member(value, "shape"));
    segment.border = optionalBool(member(value, "border")).value_or(false);
    segment.mirror = optionalBool(member(value, "mirror")).value_or(false);
    segment.hidden = optionalBool(member(value, "hidden")).value_or(false);
    // The pointer is null when the key is absent, so that test has to come before is_null().
    const auto* look = member(value, "look");
    segment.look = (!look || look->is_null()) ? ShapeLook::historical() : ShapeLook::parse(*look);
    return segment;
}

} // namespace ostrel
