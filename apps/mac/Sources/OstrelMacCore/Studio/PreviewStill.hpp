// The one still of the studio preview: preview-snapshot.jpg in the data folder, with
// preview-snapshot.json beside it saying when it was taken and whether a picture was there. Each
// file is written to a temporary neighbour and renamed over the old one, so an interrupted save
// leaves the previous still whole. Also the checks that a path handed back by the record page
// names that still before it is copied or revealed.
//
// save never throws (its outcome carries the error); file and image throw PreviewStill::StillError.
// Main thread.
#pragma once

#include "Support/UserError.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace PreviewStill {

inline constexpr const char* saveLabel = "Save still";
inline constexpr const char* copyLabel = "Copy to clipboard";
inline constexpr const char* pathLabel = "Copy path";
inline constexpr const char* revealLabel = "Reveal";
inline constexpr const char* noPicture = "No picture yet";
inline constexpr const char* notOnDisk = "that still is not on disk";
inline constexpr const char* notSnapshot = "that still is not the preview snapshot";

struct Outcome {
    std::string path;  // empty when no still was written
    std::string error; // empty on success
    bool operator==(const Outcome&) const = default;
};

class StillError : public UserError {
public:
    using UserError::UserError;
};

// Milliseconds since 1970; 0 for a date before it.
[[nodiscard]] std::uint64_t stamp(std::chrono::system_clock::time_point now);
[[nodiscard]] std::filesystem::path snapshotURL(const std::filesystem::path& home);
[[nodiscard]] std::filesystem::path resultURL(const std::filesystem::path& home);
// JPEG data of a BGRA picture with rows of exactly width × 4 bytes; none when it cannot be encoded.
[[nodiscard]] std::optional<std::string> jpeg(const std::vector<std::uint8_t>& bgra, std::int64_t width,
    std::int64_t height);
// Empty JPEG data records `miss` (or "No picture yet") and keeps an earlier picture.
[[nodiscard]] Outcome save(std::string_view jpeg, const std::filesystem::path& home, std::uint64_t stamp,
    std::string_view miss, FileManager& fileManager);
// The still's real path when `path` names it (through symbolic links too).
[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home, std::string_view path,
    const FileManager& fileManager);
[[nodiscard]] std::string image(const std::filesystem::path& home, std::string_view path,
    const FileManager& fileManager);
// What "Copy path" puts on the clipboard.
[[nodiscard]] std::string pathText(std::string_view path);

} // namespace PreviewStill
} // namespace ostrel
