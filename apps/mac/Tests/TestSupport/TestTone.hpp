// The sound the audio integration tests play: a sine of amplitude 0.5 (440 Hz unless asked) written
// by ffmpeg as 16-bit WAV, and paplay playing a file into a PulseAudio sink.
#pragma once

#include "SinkRecording.hpp"
#include "Support/ChildProcess.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace ostrel::testing {

// The tone as `channels` identical channels; the caller checks the result's exit.
[[nodiscard]] ProcessResult writeTone(const std::filesystem::path& path, int sampleRate, int channels, int seconds,
    int hertz = 440);

// Plays `file` into `sink` (by default this process's own, ownSink()); an empty sink is the
// server's default.
[[nodiscard]] std::unique_ptr<ChildProcess> playSound(const std::filesystem::path& file, const std::string& sink = ownSink());

} // namespace ostrel::testing
