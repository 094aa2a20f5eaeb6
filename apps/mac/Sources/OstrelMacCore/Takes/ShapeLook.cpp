/*
 * Writes a camera look as a flat JSON object and reads it back. Both directions spell the keys out
 * by hand, so a key changed in json() must change in parse() too, or written looks stop reading.
 */
#include "Takes/ShapeLook.hpp"

#include "Support/EditorError.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

nlohmann::json ShapeLook::json() const
{
    return {{"size", size}, {"crop", crop}, {"scale", scale}, {"pan_x", panX}, {"pan_y", panY}, {"radius", radius},
        {"feather", feather}, {"feather_opacity", featherOpacity}, {"edge", edge}, {"threshold", threshold},
        {"border", border}, {"shadow", shadow}};
}

ShapeLook ShapeLook::parse(const nlohmann::json& value)
{
    if (!value.is_object())
        throw EditorError::damaged();
    // The member defaults serve only looks built in code: each field is overwritten below, and a
    // missing key throws instead of leaving its default.
    ShapeLook look;
    look.size = jsonDouble(member(value, "size"));
    look.crop = jsonDouble(member(value, "crop"));
    look.scale = jsonDouble(member(value, "scale"));
    look.panX = jsonDouble(member(value, "pan_x"));
    look.panY = jsonDouble(member(value, "pan_y"));
    look.radius = jsonDouble(member(value, "radius"));
    look.feather = jsonDouble(member(value, "feather"));
    look.featherOpacity = jsonDouble(member(value, "feather_opacity"));
    look.edge = jsonDouble(member(value, "edge"));
    look.threshold = jsonDouble(member(value, "threshold"));
    look.border = jsonBool(member(value, "border"));
    look.shadow = jsonBool(member(value, "shadow"));
    return look;
}

} // namespace ostrel
