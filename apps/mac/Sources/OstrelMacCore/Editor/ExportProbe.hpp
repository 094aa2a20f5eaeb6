// The three questions export asks ffprobe before planning: picture size, frame rate and colours,
// whether a movie has sound, and when its sound starts. ffprobe is looked for as ffmpeg is: beside the
// ffmpeg in use (so FFMPEG_PATH's folder comes first), beside the application, then on PATH; no
// fixed folder. Each question blocks until ffprobe ends, for at most probeLimit: call off the main
// thread. Nothing throws; an unanswerable question gets the answer stated.
#pragma once

#include "Editor/TakeExport.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace TakeExport {

// Reading a movie's stream headers takes a moment; an ffprobe still running after this is hung (a
// stalled disk or network folder) and is ended, so an export never waits on it for long.
inline constexpr std::chrono::milliseconds probeLimit {5000};

// The first executable "ffprobe" beside `ffmpeg`, in `exeDirectory`, then in the folders of `path`
// (a PATH text) in their order; empty when none.
[[nodiscard]] std::string ffprobeProgram(const std::string& ffmpeg, const std::optional<std::filesystem::path>& exeDirectory,
    std::string_view path, const FileManager& fileManager);
// The same with this process's folder and PATH.
[[nodiscard]] std::string ffprobeProgram(const std::string& ffmpeg, const FileManager& fileManager);

// Width and height (each lowered to an even number), fps, rate and the colour matrix the picture
// is tagged with; on any failure 0 × 0, fps 30, rate "30" and the message missingSize. `audio` and
// `audioStartMs` are left at their defaults.
[[nodiscard]] Probe probe(const std::filesystem::path& video, const std::string& ffmpeg);

// The size and rate read from the movie's own headers in this process, without ffprobe, quick
// enough for the editor's reload: the rate as the nominal frame's fraction ("30000/1001"). On
// failure the same answer as probe(). `audio` and `audioStartMs` are left at their defaults.
[[nodiscard]] Probe headerProbe(const std::filesystem::path& video);

// True unless ffprobe ran cleanly and found no sound stream: an undecidable answer counts as sound.
[[nodiscard]] bool hasAudio(const std::filesystem::path& video, const std::string& ffmpeg);

// The start of the sound stream in whole ms (nearest, halves away from zero); 0 when unknown,
// negative or too large.
[[nodiscard]] std::uint64_t audioStartMs(const std::filesystem::path& video, const std::string& ffmpeg);

// A frame-rate text as ffprobe writes it ("30000/1001") as a number from 1 to 120; 30 otherwise.
[[nodiscard]] double frameRate(std::string_view text);

} // namespace TakeExport
} // namespace ostrel
