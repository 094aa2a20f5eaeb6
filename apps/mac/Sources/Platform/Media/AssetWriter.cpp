/*
 * Names the partial file and supplies the factory that makes FFmpeg writers.
 */
#include "Platform/Media/AssetWriter.hpp"

#include "Platform/Media/FFmpegAssetWriter.hpp"

namespace ostrel {

AssetWriter::~AssetWriter() = default;

std::filesystem::path AssetWriter::partPath(const std::filesystem::path& output)
{
    auto part = output;
    // Appends to the whole name; replace_extension would turn "take.mp4" into "take.part".
    part += ".part";
    return part;
}

AssetWriterFactory standardAssetWriters()
{
    return [](const std::filesystem::path& output, AssetFileType type, std::string& error) {
        return FFmpegAssetWriter::make(output, type, error);
    };
}

} // namespace ostrel
