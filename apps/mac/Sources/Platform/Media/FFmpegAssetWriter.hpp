// The AssetWriter on FFmpeg: the mov muxer writes the fragmented ".part" (a fragment about every
// second, flushed after every packet), libx264/libx265 or VA-API encode pixel inputs through a
// VideoEncoder, FFmpeg's own AAC encoder encodes the sound, and MovieSalvage makes the finished file.
//
// One muxing thread per writer takes the queued samples in arrival order; a writer destroyed while
// writing stops it and leaves its ".part" (as a crash would) for recovery, and one destroyed while
// its finish is still running lets the finish run to its end on its own.
#pragma once

#include "Platform/Media/AssetWriter.hpp"

namespace ostrel::FFmpegAssetWriter {

[[nodiscard]] std::unique_ptr<AssetWriter> make(const std::filesystem::path& output, AssetFileType type,
    std::string& error);

} // namespace ostrel::FFmpegAssetWriter
