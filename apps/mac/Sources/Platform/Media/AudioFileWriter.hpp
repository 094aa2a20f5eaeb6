// Writes one channel of 32-bit float samples to an uncompressed audio file, its container chosen by
// the file's extension (".caf" Core Audio format, ".wav", ...), through FFmpeg's libraries.
//
// write() throws MediaWriteError naming what failed; a file it started is left for the caller to
// remove. Any thread; no state.
#pragma once

#include "Support/UserError.hpp"

#include <filesystem>
#include <span>

namespace ostrel {

class MediaWriteError : public UserError {
public:
    using UserError::UserError;
};

namespace AudioFileWriter {

void writeMonoFloat(const std::filesystem::path& file, std::span<const float> samples, int sampleRate);

} // namespace AudioFileWriter
} // namespace ostrel
