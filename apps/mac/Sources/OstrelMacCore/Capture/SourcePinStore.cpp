/*
 * Keeps the pin list as text keys in a JSON file and answers whether and where a source is pinned.
 * Both looking up and changing a pin go through the same key builder, so the kind's spelling and
 * case don't matter. A change loads the whole list, edits it in memory and writes it all back;
 * nothing is kept between calls.
 */
#include "Capture/SourcePinStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

std::filesystem::path SourcePinStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::sourcePins;
}

// A file that doesn't load as an object, a missing or non-array "pins", or a single entry that
// isn't text gives an empty list, never a partial one.
std::vector<std::string> SourcePinStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    const auto read = JSONFile::loadObject(file(home), fileManager);
    if (!read.isValue())
        return {};
    const auto pins = read.value.find("pins");
    if (pins == read.value.end() || !pins->is_array())
        return {};
    std::vector<std::string> keys;
    for (const nlohmann::json& pin : *pins) {
        if (!pin.is_string())
            return {};
        keys.push_back(pin.get<std::string>());
    }
    return keys;
}

std::variant<std::string, SourcePinError> SourcePinStore::key(std::string_view kind, std::uint32_t id)
{
    // Matching is by substring after trimming and lowering, so " App Window " with id 7 gives
    // "window:7". Id 0 is refused for windows only; "display:0" is a valid key.
    const std::string normalised = lowercased(trimmed(kind));
    if (normalised.find("window") != std::string::npos) {
        if (id == 0)
            return SourcePinError("Source id is missing.");
        return "window:" + std::to_string(id);
    }
    if (normalised.find("display") != std::string::npos)
        return "display:" + std::to_string(id);
    return SourcePinError("Pin a window or a display.");
}

bool SourcePinStore::isPinned(const std::vector<std::string>& pins, std::string_view kind, std::uint32_t id)
{
    return rank(pins, kind, id) != unpinnedRank;
}

// The rank is the index in the pin list, so lower sorts earlier. With pins "window:8812",
// "display:1", display 1 ranks 1. A source that forms no key ranks as unpinned rather than
// failing.
std::int64_t SourcePinStore::rank(const std::vector<std::string>& pins, std::string_view kind, std::uint32_t id)
{
    const auto formed = key(kind, id);
    const auto* pinKey = std::get_if<std::string>(&formed);
    if (!pinKey)
        return unpinnedRank;
    const auto found = std::find(pins.begin(), pins.end(), *pinKey);
    return found == pins.end() ? unpinnedRank : static_cast<std::int64_t>(found - pins.begin());
}

std::variant<bool, SourcePinError> SourcePinStore::set(bool on, std::string_view kind, std::uint32_t id,
    const std::filesystem::path& home, FileManager& fileManager)
{
    auto formed = key(kind, id);
    if (auto* error = std::get_if<SourcePinError>(&formed))
        return std::move(*error);
    const std::string pinKey = std::get<std::string>(formed);
    std::vector<std::string> pins = load(home, fileManager);
    // Removing every copy before inserting means pinning again moves the key to the front without
    // a duplicate. Unpinning an absent key still writes the file.
    pins.erase(std::remove(pins.begin(), pins.end(), pinKey), pins.end());
    if (on)
        pins.insert(pins.begin(), pinKey);
    const nlohmann::json document = {{"pins", pins}};
    if (const auto failure = StudioFile::write(file(home), document, "The source pin could not be saved.", fileManager))
        return SourcePinError(*failure);
    return on;
}

} // namespace ostrel
