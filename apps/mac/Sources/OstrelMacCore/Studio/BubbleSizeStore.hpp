// The bubble size's keys of camera-bubbles.json: the size fraction in each display's row, the
// size in screen points shared by all displays ("size_points", the same in every row) and the one
// kept for each square-boxed shape ("size_points_<shape>"). The file's rows and writing rule are
// BubbleShapeStore's.
//
// Readers never fail (defaults 0.22 or none); savers throw BubbleSize::SizeError. Main thread.
#pragma once

#include "Takes/BubbleShape.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace BubbleSizeStore {

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);
// "size_points_" and the shape's stored name.
[[nodiscard]] std::string lookPointsKey(BubbleShape shape);
// A JSON number as a double (a Boolean as 1 or 0); anything else none.
[[nodiscard]] std::optional<double> number(const nlohmann::json* value);

// The display row's size limited to 0.12 ... 0.60; 0.22 when there is none.
[[nodiscard]] double load(std::uint32_t displayID, const std::filesystem::path& home, const FileManager& fileManager);
[[nodiscard]] std::optional<double> loadPoints(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager);
[[nodiscard]] std::optional<double> loadSharedPoints(const std::filesystem::path& home, const FileManager& fileManager);
// None for widescreen and portrait, which keep no size of their own.
[[nodiscard]] std::optional<double> loadLookPoints(BubbleShape shape, const std::filesystem::path& home,
    const FileManager& fileManager);

// Sets the shape's points in every row, or clears them when `points` is none or not positive;
// nothing for widescreen and portrait, and a clear never creates the file.
void saveLookPoints(BubbleShape shape, std::optional<double> points, const std::filesystem::path& home,
    FileManager& fileManager);
// Stores the display's size (limited) and, unless keepPoints, sets or clears the shared points.
// Throws for a non-finite size before reading anything.
void save(double size, std::uint32_t displayID, const std::filesystem::path& home, std::optional<double> points,
    bool keepPoints, FileManager& fileManager);

} // namespace BubbleSizeStore
} // namespace ostrel
