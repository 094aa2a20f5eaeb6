// The three questions export asks ffprobe before planning: picture size and frame rate, whether
// a movie has sound, and when its sound starts. ffprobe is looked for beside the ffmpeg in use,
// then in the usual install folders, nowhere else. Each question blocks until ffprobe ends: call
// off the main thread. Nothing throws; an unanswerable question gets the answer stated.
#pragma once

#include "Editor/TakeExport.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace TakeExport {

// "ffprobe" beside `ffmpeg` when executable, else the first executable of /opt/homebrew/bin,
// /usr/local/bin and /usr/bin; empty when none.
[[nodiscard]] std::string ffprobeProgram(const std::string& ffmpeg, const FileManager& fileManager);

// Width and height (each lowered to an even number), fps and rate; on any failure 0 × 0, fps 30,
// rate "30" and the message missingSize. `audio` and `audioStartMs` are left at their defaults.
[[nodiscard]] Probe probe(const std::filesystem::path& video, const std::string& ffmpeg);

// True unless ffprobe ran cleanly and found no sound stream: an undecidable answer counts as sound.
[[nodiscard]] bool hasAudio(const std::filesystem::path& video, const std::string& ffmpeg);

// The start of the sound stream in whole ms (nearest, halves away from zero); 0 when unknown,
// negative or too large.
[[nodiscard]] std::uint64_t audioStartMs(const std::filesystem::path& video, const std::string& ffmpeg);

// A frame-rate text as ffprobe writes it ("30000/1001") as a number from 1 to 120; 30 otherwise.
[[nodiscard]] double frameRate(std::string_view text);

} // namespace TakeExport
} // namespace ostrel
