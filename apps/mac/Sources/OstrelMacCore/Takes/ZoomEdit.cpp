/*
 * Writes a zoom as a JSON object and reads it back, with optionalZoom() as the way in where a zoom
 * may be missing.
 */
#include "Takes/ZoomEdit.hpp"

#include "Takes/SideFileDetail.hpp"

namespace ostrel {

nlohmann::json ZoomEdit::json() const
{
    return {{"magnitude", magnitude}, {"duration_ms", durationMs}, {"easing", easing}};
}

ZoomEdit ZoomEdit::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    return {jsonDouble(member(value, "magnitude")), detail::requiredInteger(member(value, "duration_ms")),
        detail::requiredString(member(value, "easing"))};
}

std::optional<ZoomEdit> optionalZoom(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    // A value that is present but malformed throws here; it does not count as no zoom.
    return ZoomEdit::parse(*value);
}

} // namespace ostrel
