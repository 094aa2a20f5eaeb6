/*
 * Checks the edge limit, reads one frame as BGRA pixels and hands them to the JPEG writer.
 */
#include "Share/MovieStill.hpp"

#include "Platform/Media/JPEGWriter.hpp"
#include "Platform/Media/VideoFrameReader.hpp"

#include <cmath>

namespace ostrel {

static constexpr double posterSeconds = 0.5;
static constexpr double posterQuality = 0.7;

std::optional<std::string> MovieStill::jpeg(const std::filesystem::path& movie, double maxEdge)
{
    // NaN and infinity cannot be converted to int, and anything below 1 would floor to an empty
    // square; 640.9 becomes 640.
    if (!std::isfinite(maxEdge) || maxEdge < 1)
        return std::nullopt;
    const int edge = static_cast<int>(std::floor(maxEdge));
    const auto frame = VideoFrameReader::frame(movie, posterSeconds, VideoFrameReader::Size {edge, edge});
    if (!frame)
        return std::nullopt;
    return JPEGWriter::encodeBGRA(frame->bgra.data(), frame->width, frame->height, frame->bytesPerRow, posterQuality);
}

} // namespace ostrel
