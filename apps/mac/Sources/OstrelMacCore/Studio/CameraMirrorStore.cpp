/*
 * Keeps the mirror flag in the display rows shared with BubbleShapeStore and decides which
 * display's row applies to a capture. Both load and save find the row by display id, so callers
 * need to use the same id, as displayID yields it, for both.
 */
#include "Studio/CameraMirrorStore.hpp"

#include "Studio/BubbleShapeStore.hpp"
#include "Studio/SelectedDisplay.hpp"
#include "Support/StudioFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

std::filesystem::path CameraMirrorStore::file(const std::filesystem::path& home)
{
    return BubbleShapeStore::file(home);
}

std::uint32_t CameraMirrorStore::displayID(const CaptureChoice::Picture& picture,
    const std::vector<ListedDisplay>& displays, std::uint32_t mainID)
{
    std::vector<std::uint32_t> available;
    available.reserve(displays.size());
    for (const auto& display : displays)
        available.push_back(display.displayID);
    const auto selected = SelectedDisplay::id(picture, available, mainID);
    // No selection and id 0 both become 1, so the result is never 0.
    return selected && *selected != 0 ? *selected : 1;
}

bool CameraMirrorStore::load(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager)
{
    const auto rows = BubbleShapeStore::readRows(file(home), fileManager);
    if (!rows)
        return false;
    const nlohmann::json* row = BubbleShapeStore::displayRow(*rows, displayID);
    if (!row)
        return false;
    const auto mirror = row->find("mirror");
    // A missing file, row or key, or a value that flag cannot read, all count as not mirrored.
    return BubbleShapeStore::flag(mirror == row->end() ? nullptr : &*mirror).value_or(false);
}

// Changes only "mirror" in an existing row, or adds a new row for the display, then writes all
// rows back. A refused file returns before any change.
std::optional<std::string> CameraMirrorStore::save(bool mirrored, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager)
{
    auto [rows, refused] = BubbleShapeStore::rowsForWrite(file(home), fileManager);
    if (refused)
        return std::string(BubbleShapeStore::damaged);
    if (nlohmann::json* row = BubbleShapeStore::displayRow(rows, displayID)) {
        (*row)["mirror"] = mirrored;
    } else {
        nlohmann::json created = BubbleShapeStore::newRow(displayID);
        created["mirror"] = mirrored;
        rows.push_back(std::move(created));
    }
    return StudioFile::write(file(home), nlohmann::json(rows), "The camera mirror could not be saved.", fileManager);
}

} // namespace ostrel
