// The remembered bubble position per display and layout ("Remember bubble position per layout"):
// the relative point, the file bubble-layout-positions.json in the data folder, and its store.
//
// Readers never fail (a missing or damaged file reads as not remembering). set, save and moved
// throw BubbleLayouts::LayoutError for a damaged file, a blank layout name or a non-finite point,
// and std::filesystem::filesystem_error when creating the folder or writing fails. Main thread.
#pragma once

#include "Support/UserError.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Qt's `slots` keyword is a macro; without this guard it would rewrite slots() below in the
// interface files that include this header after a Qt one.
#pragma push_macro("slots")
#undef slots

namespace ostrel {

class FileManager;

namespace BubbleLayouts {

// The bubble's relative position: 0 the left or top end of its free travel, 1 the right or bottom
// end; below 0 or above 1 it hangs past that edge by that fraction of its own size.
struct Point {
    double x = 1;
    double y = 1;
    bool operator==(const Point&) const = default;
};

struct Slot {
    std::uint32_t displayID = 1;
    std::string layout;
    double x = 1;
    double y = 1;
    bool operator==(const Slot&) const = default;
};

struct Book {
    bool remember = false;
    std::vector<Slot> slots;
    bool operator==(const Book&) const = default;
};

struct Context {
    std::uint32_t displayID = 1;
    std::string layout;
    bool operator==(const Context&) const = default;
};

class LayoutError : public UserError {
public:
    using UserError::UserError;
};

inline constexpr Point corner {1, 1};
inline constexpr double lowest = -1;
inline constexpr double highest = 2;
inline constexpr std::string_view label = "Remember bubble position per layout";
inline constexpr std::string_view resetLabel = "Reset to corner";
inline constexpr std::string_view finite = "camera position must be a finite number";
inline constexpr std::string_view emptyLayout = "layout name is empty";

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);

// The layout key of a name: titles, catalog names and raw values of the layouts give the catalog
// name ("Picture in Picture" and "full-screen" too); any other name gives itself trimmed and
// lower-cased. Empty only for a blank name.
[[nodiscard]] std::string slotKey(std::string_view name);

[[nodiscard]] Book load(const std::filesystem::path& home, const FileManager& fileManager);
[[nodiscard]] bool remember(const std::filesystem::path& home, const FileManager& fileManager);

// Switches the option; when switching on, also remembers `point` for the display and layout.
// Creates the file when it is missing; switching off keeps every slot.
void set(bool on, std::uint32_t displayID, std::string_view layout, Point point,
    const std::filesystem::path& home, FileManager& fileManager);
// Remembers `point` when the option is on; never creates the file.
void save(std::uint32_t displayID, std::string_view layout, Point point, const std::filesystem::path& home,
    FileManager& fileManager);

[[nodiscard]] std::optional<Point> stored(std::uint32_t displayID, std::string_view layout,
    const std::filesystem::path& home, const FileManager& fileManager);
[[nodiscard]] Point position(std::uint32_t displayID, std::string_view layout, Point current,
    const std::filesystem::path& home, const FileManager& fileManager);
// Every slot of the display, in file order, whatever the option says.
[[nodiscard]] std::vector<Slot> slots(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager);

// The context of the display and layout, and the point to use there: `point` itself when the
// caller already holds that context, else the remembered point or `point`.
[[nodiscard]] std::pair<Context, Point> adopt(std::uint32_t displayID, std::string_view layout,
    const std::optional<Context>& holding, Point point, const std::filesystem::path& home,
    const FileManager& fileManager);

// A layout change: remembers `current` for `from` (option on), then gives the point of `to`.
[[nodiscard]] Point moved(std::string_view from, std::string_view to, std::uint32_t displayID, Point current,
    const std::filesystem::path& home, FileManager& fileManager);

} // namespace BubbleLayouts
} // namespace ostrel

#pragma pop_macro("slots")
