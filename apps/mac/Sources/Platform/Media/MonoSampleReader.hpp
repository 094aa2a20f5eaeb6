// Decodes the sound of a media file (a take movie, a WAV, anything FFmpeg reads) into one channel
// of 32-bit float samples at a chosen rate, for consumers that analyse speech rather than play it.
// The best audio stream is used; every channel is mixed down.
//
// read() throws MediaReadError with a short description (which file, what failed) when the file
// cannot be opened, holds no audio stream or cannot be decoded. Any thread may call it; it keeps
// no state.
#pragma once

#include "Support/UserError.hpp"

#include <filesystem>
#include <vector>

namespace ostrel {

class MediaReadError : public UserError {
public:
    using UserError::UserError;
};

namespace MonoSampleReader {

// All samples of the file, mixed to mono and resampled to `sampleRate`, in the range -1…1.
// A file whose audio stream holds no sound gives no samples.
[[nodiscard]] std::vector<float> read(const std::filesystem::path& media, int sampleRate);

} // namespace MonoSampleReader
} // namespace ostrel
