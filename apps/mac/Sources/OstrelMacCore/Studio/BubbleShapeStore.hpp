// camera-bubbles.json in the data folder: one row per display (a JSON object matched by its
// "display_id", 0 counted as 1), shared by four stores that each own their keys. This module owns
// "shape" and "border", and the rules every writer of the file follows: read the rows, refuse a
// damaged file and write nothing, change only the writer's own keys in the display's row (or
// append a new row), write the whole array back atomically.
//
// Readers never fail; save and saveBorder throw ShapeError. Main thread.
#pragma once

#include "Support/UserError.hpp"
#include "Takes/BubbleShape.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace BubbleShapeStore {

class ShapeError : public UserError {
public:
    using UserError::UserError;
};

inline constexpr std::string_view damaged = "The camera bubble file is damaged. It was left alone.";

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);

// widescreen when the rows are unreadable, the display has no row or its "shape" is no shape name.
[[nodiscard]] BubbleShape load(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager);
void save(BubbleShape shape, std::uint32_t displayID, const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] bool loadBorder(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager);
void saveBorder(bool on, std::uint32_t displayID, const std::filesystem::path& home, FileManager& fileManager);

// True when the file exists but its rows cannot be read: the readers then give their defaults
// and every writer refuses with `damaged`, so the studio says so once it shows the bubble.
[[nodiscard]] bool isDamaged(const std::filesystem::path& home, const FileManager& fileManager);
// The rows of a file of this form: none when nothing is there, or when it cannot be read, is empty,
// is not a JSON array or holds an element that is not an object. Callers treat none from an
// existing file as damaged and none from a missing file as no rows.
[[nodiscard]] std::optional<std::vector<nlohmann::json>> readRows(const std::filesystem::path& url,
    const FileManager& fileManager);
// A Boolean is itself, a number is true unless 0; anything else, or nothing, is none.
[[nodiscard]] std::optional<bool> flag(const nlohmann::json* value);
// A row's "display_id" as a display id; missing or not a number: 4294967295.
[[nodiscard]] std::uint32_t id(const nlohmann::json* value);

// What every store of the file shares:
// the id a display's row carries (0 counts as 1);
[[nodiscard]] std::uint32_t wantedID(std::uint32_t displayID);
// the first row of the display, in file order, or nullptr;
[[nodiscard]] const nlohmann::json* displayRow(const std::vector<nlohmann::json>& rows, std::uint32_t displayID);
[[nodiscard]] nlohmann::json* displayRow(std::vector<nlohmann::json>& rows, std::uint32_t displayID);
// the nine keys of a row created for a display that has none;
[[nodiscard]] nlohmann::json newRow(std::uint32_t displayID, std::string_view cutoutQuality = "balanced");
// the rows to change: none (with `refused` set) for a damaged file, no rows for a missing one.
struct Rows {
    std::vector<nlohmann::json> rows;
    bool refused = false;
};
[[nodiscard]] Rows rowsForWrite(const std::filesystem::path& url, const FileManager& fileManager);

} // namespace BubbleShapeStore
} // namespace ostrel
