/*
 * Builds the segments JSON in memory, passing both times of each segment through a finiteness
 * check first, so one bad time abandons the whole encoding.
 */
#include "ParakeetPlan/WhisperFile.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cmath>

namespace ostrel {

static double finiteTime(double seconds, const Segment& segment)
{
    if (!std::isfinite(seconds))
        throw WhisperFileError(fmt::format("the time of the word “{}” is not a finite number", segment.text));
    return seconds;
}

std::string WhisperFile::encoded() const
{
    nlohmann::json list = nlohmann::json::array();
    for (const Segment& segment : segments) {
        list.push_back({{"start", finiteTime(segment.start, segment)}, {"end", finiteTime(segment.end, segment)},
            {"text", segment.text}});
    }
    const nlohmann::json file = {{"segments", std::move(list)}};
    // Bytes that are not valid UTF-8 become U+FFFD here, where the default handler would throw.
    return file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace ostrel
