/*
 * Reads and rewrites the rows of camera-bubbles.json. Reads go through readRows and displayRow and
 * end in a default when something is missing. Both saves go through setOwnKey, which loads the
 * rows with rowsForWrite, changes one key in memory and hands the full array to writeRows. Nothing
 * is cached between calls, so each call sees the file as it is at that moment.
 */
#include "Studio/BubbleShapeStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Studio/CameraMirrorMath.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

// Stands for a row without a usable id. Zero would not do as clearly, since callers may pass 0 and
// mean display 1.
constexpr std::uint32_t noDisplay = std::numeric_limits<std::uint32_t>::max();

void writeRows(const std::vector<nlohmann::json>& rows, const std::filesystem::path& home,
    std::string_view serialiseFailure, FileManager& fileManager)
{
    // The parentheses matter: with braces, nlohmann::json would take the vector as a single
    // element and wrap the rows in a second array.
    if (auto message = StudioFile::write(BubbleShapeStore::file(home), nlohmann::json(rows), serialiseFailure,
            fileManager))
        throw BubbleShapeStore::ShapeError(*message);
}

// Other rows and the other keys of the display's row are carried through unchanged. With no file
// yet, saving border true for display 0 writes one row with display_id 1, the newRow defaults and
// border true.
void setOwnKey(std::string_view key, const nlohmann::json& value, std::uint32_t displayID,
    const std::filesystem::path& home, std::string_view serialiseFailure, FileManager& fileManager)
{
    auto [rows, refused] = BubbleShapeStore::rowsForWrite(BubbleShapeStore::file(home), fileManager);
    // Must come before any change: a refused result has an empty row list, and writing that would
    // replace the user's file.
    if (refused)
        throw BubbleShapeStore::ShapeError(std::string(BubbleShapeStore::damaged));
    if (nlohmann::json* row = BubbleShapeStore::displayRow(rows, displayID)) {
        (*row)[std::string(key)] = value;
    } else {
        nlohmann::json created = BubbleShapeStore::newRow(displayID);
        created[std::string(key)] = value;
        rows.push_back(std::move(created));
    }
    writeRows(rows, home, serialiseFailure, fileManager);
}

} // namespace

std::filesystem::path BubbleShapeStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::cameraBubbles;
}

bool BubbleShapeStore::isDamaged(const std::filesystem::path& home, const FileManager& fileManager)
{
    const std::filesystem::path url = file(home);
    // readRows gives none for a missing file too, so existence has to be tested to tell the two
    // apart.
    return fileManager.exists(url) && !readRows(url, fileManager);
}

BubbleShape BubbleShapeStore::load(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    const auto rows = readRows(file(home), fileManager);
    if (!rows)
        return BubbleShape::standard;
    const nlohmann::json* row = displayRow(*rows, displayID);
    if (!row)
        return BubbleShape::standard;
    const auto shape = row->find("shape");
    if (shape == row->end() || !shape->is_string())
        return BubbleShape::standard;
    return BubbleShape::parse(shape->get<std::string>()).value_or(BubbleShape::standard);
}

void BubbleShapeStore::save(BubbleShape shape, std::uint32_t displayID, const std::filesystem::path& home,
    FileManager& fileManager)
{
    setOwnKey("shape", std::string(shape.rawValue()), displayID, home, "The camera shape could not be saved.",
        fileManager);
}

// Goes through flag, so a stored 1 reads as true, while a text value or a missing key reads as
// false.
bool BubbleShapeStore::loadBorder(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    const auto rows = readRows(file(home), fileManager);
    if (!rows)
        return false;
    const nlohmann::json* row = displayRow(*rows, displayID);
    if (!row)
        return false;
    const auto found = row->find("border");
    return flag(found == row->end() ? nullptr : &*found).value_or(false);
}

void BubbleShapeStore::saveBorder(bool on, std::uint32_t displayID, const std::filesystem::path& home,
    FileManager& fileManager)
{
    setOwnKey("border", on, displayID, home, "The camera border could not be saved.", fileManager);
}

// All or nothing: a single element that is not an object rejects the whole file. Skipping it
// instead would make the next save drop it, because writers put the entire array back. An empty
// array is valid and gives zero rows, which is not the same as none.
std::optional<std::vector<nlohmann::json>> BubbleShapeStore::readRows(const std::filesystem::path& url,
    const FileManager& fileManager)
{
    auto file = JSONFile::load(url, fileManager);
    if (!file.isValue() || !file.value.is_array())
        return std::nullopt;
    std::vector<nlohmann::json> rows;
    rows.reserve(file.value.size());
    for (auto& element : file.value) {
        if (!element.is_object())
            return std::nullopt;
        rows.push_back(std::move(element));
    }
    return rows;
}

// None is kept apart from false so that each caller picks its own default: loadBorder takes false,
// BubbleShapeLook::reading takes the fallback's shadow.
std::optional<bool> BubbleShapeStore::flag(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    return std::nullopt;
}

std::uint32_t BubbleShapeStore::id(const nlohmann::json* value)
{
    if (!value)
        return noDisplay;
    // Tested before the signed case because is_number_integer is also true for unsigned numbers.
    // Both casts keep the low 32 bits: 4294967297 becomes 1, and -1 becomes 4294967295.
    if (value->is_number_unsigned())
        return static_cast<std::uint32_t>(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return static_cast<std::uint32_t>(value->get<std::int64_t>());
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (!std::isfinite(number))
            return noDisplay;
        // Converting a double outside the target's range is undefined, so only values that fit are
        // cast directly, with the fraction dropped: 2.7 gives 2.
        if (number >= 0 && number < 4294967296.0)
            return static_cast<std::uint32_t>(number);
        // Other values go through 64 bits and wrap as the integers do: 4294967298.0 gives 2. The
        // limit of 9.2e18 lies just inside the signed 64-bit range.
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(
            std::clamp(number, -9.2e18, 9.2e18)));
    }
    return noDisplay;
}

std::uint32_t BubbleShapeStore::wantedID(std::uint32_t displayID)
{
    return displayID == 0 ? 1 : displayID;
}

// Where two rows carry the same id, the first wins for reading and writing alike, so a later
// duplicate is neither read nor changed.
const nlohmann::json* BubbleShapeStore::displayRow(const std::vector<nlohmann::json>& rows, std::uint32_t displayID)
{
    const std::uint32_t wanted = wantedID(displayID);
    for (const auto& row : rows) {
        const auto found = row.find("display_id");
        if (id(found == row.end() ? nullptr : &*found) == wanted)
            return &row;
    }
    return nullptr;
}

// The cast is sound because the vector passed in is not const. The pointer refers into that vector
// and goes stale once a row is appended.
nlohmann::json* BubbleShapeStore::displayRow(std::vector<nlohmann::json>& rows, std::uint32_t displayID)
{
    return const_cast<nlohmann::json*>(displayRow(static_cast<const std::vector<nlohmann::json>&>(rows), displayID));
}

// The border and shape match what loadBorder and load return for a display without a row, so
// saving one of them does not alter how the other reads.
nlohmann::json BubbleShapeStore::newRow(std::uint32_t displayID, std::string_view cutoutQuality)
{
    const auto anchor = CameraMirrorMath::defaultAnchor();
    return {
        {"border", false},
        {"cutout_quality", std::string(cutoutQuality)},
        {"display_id", wantedID(displayID)},
        {"hidden", false},
        {"mirror", false},
        {"shape", std::string(BubbleShape(BubbleShape::widescreen).rawValue())},
        {"size", 0.22},
        {"x", anchor.first},
        {"y", anchor.second},
    };
}

BubbleShapeStore::Rows BubbleShapeStore::rowsForWrite(const std::filesystem::path& url,
    const FileManager& fileManager)
{
    // A missing file is an empty start, not a refusal, which is what lets the first save create
    // it.
    if (!fileManager.exists(url))
        return {};
    auto rows = readRows(url, fileManager);
    if (!rows)
        return {{}, true};
    return {std::move(*rows), false};
}

} // namespace ostrel
