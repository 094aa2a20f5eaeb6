/*
 * Keeps the size values in the JSON rows that BubbleShapeStore manages, so one file serves both
 * stores. Readers load the rows afresh on each call and fall back to a default or none when a
 * value is missing or unusable. Savers fetch the rows through rowsToChange, edit them in memory
 * and write the whole array back, which carries the other keys along. "size" belongs to one
 * display's row, while the points keys are set in all rows together.
 */
#include "Studio/BubbleSizeStore.hpp"

#include "Studio/BubbleShapeLook.hpp"
#include "Studio/BubbleShapeStore.hpp"
#include "Studio/BubbleSize.hpp"
#include "Support/FileManager.hpp"
#include "Support/StudioFile.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ostrel {

namespace {

// The key's value if it is a finite number above zero. An absent key reaches number as a null
// pointer and so counts as none.
std::optional<double> positive(const nlohmann::json& row, const std::string& key)
{
    const auto found = row.find(key);
    const auto value = BubbleSizeStore::number(found == row.end() ? nullptr : &*found);
    if (value && std::isfinite(*value) && *value > 0)
        return value;
    return std::nullopt;
}

std::optional<double> firstPositive(const std::filesystem::path& home, const FileManager& fileManager,
    const std::string& key)
{
    const auto rows = BubbleShapeStore::readRows(BubbleSizeStore::file(home), fileManager);
    if (!rows)
        return std::nullopt;
    // Rows without a usable value are passed over: values of none, 0 and 180 in three rows give
    // 180.
    for (const auto& row : *rows) {
        if (const auto value = positive(row, key))
            return value;
    }
    return std::nullopt;
}

// The same test that positive applies when reading, so a stored value can be read back. None,
// zero, negative and non-finite points all mean "clear the key".
bool setting(const std::optional<double>& points)
{
    return points && std::isfinite(*points) && *points > 0;
}

// Throws when the row store refuses the file, before anything is changed or written.
std::vector<nlohmann::json> rowsToChange(const std::filesystem::path& home, const FileManager& fileManager)
{
    auto [rows, refused] = BubbleShapeStore::rowsForWrite(BubbleSizeStore::file(home), fileManager);
    if (refused)
        throw BubbleSize::SizeError(std::string(BubbleSize::damaged));
    // A structured binding is not moved implicitly on return, so without the move the whole vector
    // would be copied.
    return std::move(rows);
}

void writeRows(const std::vector<nlohmann::json>& rows, const std::filesystem::path& home, FileManager& fileManager)
{
    if (auto message = StudioFile::write(BubbleSizeStore::file(home), nlohmann::json(rows),
            "The camera size could not be saved.", fileManager))
        throw BubbleSize::SizeError(*message);
}

// Setting or clearing touches all rows, which lets firstPositive stop at the first value it finds.
// Erasing a key that a row lacks does nothing.
void setEverywhere(std::vector<nlohmann::json>& rows, const std::string& key, const std::optional<double>& points)
{
    for (auto& row : rows) {
        if (setting(points))
            row[key] = *points;
        else
            row.erase(key);
    }
}

} // namespace

std::filesystem::path BubbleSizeStore::file(const std::filesystem::path& home)
{
    return BubbleShapeStore::file(home);
}

std::string BubbleSizeStore::lookPointsKey(BubbleShape shape)
{
    return "size_points_" + std::string(shape.rawValue());
}

std::optional<double> BubbleSizeStore::number(const nlohmann::json* value)
{
    return BubbleShapeLook::number(value);
}

double BubbleSizeStore::load(std::uint32_t displayID, const std::filesystem::path& home, const FileManager& fileManager)
{
    const auto rows = BubbleShapeStore::readRows(file(home), fileManager);
    if (!rows)
        return BubbleSize::standard;
    const nlohmann::json* row = BubbleShapeStore::displayRow(*rows, displayID);
    if (!row)
        return BubbleSize::standard;
    const auto found = row->find("size");
    const auto size = number(found == row->end() ? nullptr : &*found);
    // Only a non-finite or missing size gives the default. Zero and negative sizes are limited
    // instead, so -1 loads as 0.12 and 0.9 as 0.60.
    if (!size || !std::isfinite(*size))
        return BubbleSize::standard;
    return BubbleSize::clamp(*size);
}

// Looks only in this display's own row; a display without a row gets none even if other rows hold
// points, which loadSharedPoints would find.
std::optional<double> BubbleSizeStore::loadPoints(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    const auto rows = BubbleShapeStore::readRows(file(home), fileManager);
    if (!rows)
        return std::nullopt;
    const nlohmann::json* row = BubbleShapeStore::displayRow(*rows, displayID);
    if (!row)
        return std::nullopt;
    return positive(*row, "size_points");
}

std::optional<double> BubbleSizeStore::loadSharedPoints(const std::filesystem::path& home,
    const FileManager& fileManager)
{
    return firstPositive(home, fileManager, "size_points");
}

std::optional<double> BubbleSizeStore::loadLookPoints(BubbleShape shape, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    if (!shape.occupiesSquare())
        return std::nullopt;
    return firstPositive(home, fileManager, lookPointsKey(shape));
}

void BubbleSizeStore::saveLookPoints(BubbleShape shape, std::optional<double> points,
    const std::filesystem::path& home, FileManager& fileManager)
{
    if (!shape.occupiesSquare())
        return;
    std::vector<nlohmann::json> rows = rowsToChange(home, fileManager);
    // With no file there is nothing to clear, and going on would let writeRows create one.
    if (!fileManager.exists(file(home)) && !setting(points))
        return;
    const std::string key = lookPointsKey(shape);
    // The points need a row to live in, so an empty list gets one for display 1.
    if (rows.empty() && setting(points)) {
        nlohmann::json row = BubbleShapeStore::newRow(1);
        row[key] = *points;
        rows.push_back(std::move(row));
    } else {
        setEverywhere(rows, key, points);
    }
    writeRows(rows, home, fileManager);
}

void BubbleSizeStore::save(double size, std::uint32_t displayID, const std::filesystem::path& home,
    std::optional<double> points, bool keepPoints, FileManager& fileManager)
{
    if (!std::isfinite(size))
        throw BubbleSize::SizeError(std::string(BubbleSize::finite));
    // The rows are read only after the size has passed the finite check, and a refused file throws
    // here with nothing written.
    std::vector<nlohmann::json> rows = rowsToChange(home, fileManager);
    const double stored = BubbleSize::clamp(size);
    if (nlohmann::json* row = BubbleShapeStore::displayRow(rows, displayID)) {
        (*row)["size"] = stored;
    } else {
        nlohmann::json created = BubbleShapeStore::newRow(displayID);
        created["size"] = stored;
        rows.push_back(std::move(created));
    }
    // Runs after the display's row has been added, so that a new row receives the shared points
    // too.
    if (!keepPoints)
        setEverywhere(rows, "size_points", points);
    writeRows(rows, home, fileManager);
}

} // namespace ostrel
