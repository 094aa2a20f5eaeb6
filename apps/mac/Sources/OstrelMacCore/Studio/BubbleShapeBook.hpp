// camera-shape-settings.json in the data folder: what each bubble shape remembers — for the four
// square-boxed shapes the size, outline flag, outline colour and width, cutout background and
// look; for widescreen and portrait only the background. The file keeps one row per display, yet
// the settings are shared: every read merges the rows into one book, every write stamps the book
// onto every row.
//
// Readers never fail (a read may rewrite rows that disagree, silently); remember and save throw
// BubbleShapeStore::ShapeError. Main thread.
#pragma once

#include "Composite/CameraBackground.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace BubbleShapeBook {

inline constexpr std::string_view damaged = "The camera shape file is damaged. It was left alone.";

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);

// The shape's remembered size (0.12 ... 0.60), else `current` limited the same way.
[[nodiscard]] double size(BubbleShape shape, double current, const std::filesystem::path& home,
    FileManager& fileManager);
[[nodiscard]] bool border(BubbleShape shape, bool current, const std::filesystem::path& home, FileManager& fileManager);
// "#RRGGBB" in upper case; "#FFFFFF" when none or not a colour.
[[nodiscard]] std::string outlineColor(BubbleShape shape, const std::filesystem::path& home, FileManager& fileManager);
// 0 ... 32; 0 when none.
[[nodiscard]] double outlineWidth(BubbleShape shape, const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] CameraBackground background(BubbleShape shape, const std::filesystem::path& home,
    FileManager& fileManager);
[[nodiscard]] BubbleShapeLook::Paint paint(BubbleShape shape, const BubbleShapeLook::Paint& current,
    const std::filesystem::path& home, FileManager& fileManager);

// Remembers size, outline and background of a square-boxed shape (only a given background for
// widescreen and portrait), seeding the other square-boxed shapes that have no entry yet.
void remember(BubbleShape shape, double size, bool border, std::uint32_t displayID, const std::filesystem::path& home,
    FileManager& fileManager, const std::optional<std::string>& outlineColor = std::nullopt,
    std::optional<double> outlineWidth = std::nullopt, const std::optional<CameraBackground>& background = std::nullopt);
// As remember, with the whole look; widescreen and portrait return at once.
void save(BubbleShape shape, const BubbleShapeLook::Paint& paint, double size, bool border, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager,
    const std::optional<std::string>& outlineColor = std::nullopt, std::optional<double> outlineWidth = std::nullopt,
    const std::optional<CameraBackground>& background = std::nullopt);

} // namespace BubbleShapeBook

namespace BubbleLookShare {

struct Held {
    BubbleShapeLook::Paint paint;
    bool border = false;
    std::string outlineColor = "#FFFFFF";
    double outlineWidth = 0;
    bool operator==(const Held&) const = default;
};

// The look, outline flag (false when none is remembered) and outline held for a shape.
[[nodiscard]] Held held(BubbleShape shape, const BubbleShapeLook::Paint& current, const std::filesystem::path& home,
    FileManager& fileManager);

} // namespace BubbleLookShare
} // namespace ostrel
