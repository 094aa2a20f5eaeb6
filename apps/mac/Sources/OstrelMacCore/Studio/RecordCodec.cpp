/*
 * Turns a codec into its stored text and its shown title, and reads stored text back, with H.264
 * as the fallback.
 */
#include "Studio/RecordCodec.hpp"

#include "Support/Text.hpp"

namespace ostrel {

std::string_view RecordCodecs::rawValue(RecordCodec codec)
{
    switch (codec) {
    case RecordCodec::h264:
        return "h264";
    case RecordCodec::hevc:
        return "hevc";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new codec is not handled.
    return "h264";
}

std::string_view RecordCodecs::title(RecordCodec codec)
{
    switch (codec) {
    case RecordCodec::h264:
        return "H.264";
    case RecordCodec::hevc:
        return "HEVC";
    }
    return "H.264";
}

std::string RecordCodecs::line(RecordCodec codec)
{
    return std::string(title(codec)) + " \u00b7 MP4";
}

RecordCodec RecordCodecs::parse(std::string_view text)
{
    return lowercased(trimmed(text)) == "hevc" ? RecordCodec::hevc : RecordCodec::h264;
}

} // namespace ostrel
