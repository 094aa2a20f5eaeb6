// "Export file" under a freshly recorded take on the review page: the export plan of the take's
// kept clips (probing the movie only when the plan needs its size or frame rate), its run, and
// the fold of a result that may arrive after the page moved on. Nothing throws; every failure is
// a sentence. prepare and run block on ffprobe and ffmpeg: the page runs them in a background
// task and calls completed on the main thread.
#pragma once

#include "Editor/ExportRun.hpp"
#include "Editor/TakeExport.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace ReviewExport {

inline constexpr std::string_view label = "Export file";

struct ExportFinish {
    bool busy = false;
    std::string note;

    bool operator==(const ExportFinish&) const = default;
};

// "Exported to <path>".
[[nodiscard]] std::string notice(std::string_view path);
[[nodiscard]] bool canExport(std::string_view path);

[[nodiscard]] TakeExport::Plan plan(const std::filesystem::path& video, const std::string& ffmpeg, std::uint64_t durationMs,
    int width, int height, double fps, const std::string& rate, const FileManager& fileManager);

// Plans unprobed; when that is refused for the missing size or needs the source rate, probes and
// plans again. A failed probe gives a plan refused with the probe's message.
[[nodiscard]] TakeExport::Plan prepare(const std::filesystem::path& video, const std::string& ffmpeg,
    std::uint64_t durationMs, const FileManager& fileManager);

// The run's failure sentence, or notice(output).
[[nodiscard]] std::string run(const TakeExport::Plan& plan, FileManager& fileManager, const TakeExport::Launcher& launch);

// Nothing when a newer export or share owns the page (the tokens differ); otherwise not busy, with
// the note when the page still reviews the exported take and the kept note when it does not.
[[nodiscard]] std::optional<ExportFinish> completed(int token, int currentToken, const std::string& note,
    const std::optional<std::string>& reviewingPath, const std::string& exportedPath, const std::string& keptNote);

} // namespace ReviewExport
} // namespace ostrel
