/*
 * Keeps one JSON object per screen source in a single file, under the name that key builds. load
 * turns the entries into a FrameFitBook and replaces unusable fields with defaults, while save
 * reads the file again, changes one entry and writes the whole document back. Reading is lenient,
 * but saving stops at a damaged file.
 */
#include "Studio/FrameFitStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

// A text, or a number read as its decimal text.
std::string text(const nlohmann::json* value)
{
    // A missing member and an unsupported type both end as empty text, which the parsers below
    // turn into the default.
    if (!value)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_number())
        return value->dump();
    return {};
}

FramePicture pictureOf(const nlohmann::json& object)
{
    FramePicture picture;
    // Each field falls back on its own, so an unknown crop does not lose a valid fit.
    picture.fit = frameFitFromRawValue(text(member(object, "fit"))).value_or(FrameFit::fill);
    picture.crop = fillCropFromRawValue(text(member(object, "crop"))).value_or(FillCrop::center);
    picture.aspect = fillAspectFromStored(text(member(object, "aspect")));
    return picture;
}

} // namespace

std::filesystem::path FrameFitStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::frameFit;
}

std::string FrameFitStore::key(const CaptureChoice::Picture& picture, const std::vector<ListedDisplay>& displays)
{
    switch (picture.kind) {
    case CaptureChoice::Picture::Kind::display:
        for (const auto& display : displays) {
            // A display without a stable key goes on to the fallback below, so an empty name is
            // never returned.
            if (display.displayID == picture.id && !display.stableKey.empty())
                return display.stableKey;
        }
        return "display:" + std::to_string(picture.id);
    case CaptureChoice::Picture::Kind::window:
        return "window:" + std::to_string(picture.id);
    case CaptureChoice::Picture::Kind::automatic:
        return "display:any";
    }
    return "display:any";
}

FrameFitBook FrameFitStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(file(home), fileManager);
    FrameFitBook book;
    if (!loaded.isValue() || !loaded.value.is_object())
        return book;
    for (const auto& [name, value] : loaded.value.items()) {
        // Entries that are not objects are skipped here, yet they stay in the file when save
        // rewrites it.
        if (value.is_object())
            book.pictures.emplace(name, pictureOf(value));
    }
    return book;
}

std::optional<std::string> FrameFitStore::save(const FramePicture& picture, std::string_view forKey,
    const std::filesystem::path& home, FileManager& fileManager)
{
    const std::string name = trimmed(forKey);
    if (name.empty())
        return "The source has no name to remember.";
    // Starting from the current file content preserves the entries of all other sources.
    const JSONFile loaded = JSONFile::load(file(home), fileManager);
    // This check must come before the write; otherwise a file that could not be read would be
    // replaced by a single entry.
    if (loaded.isDamaged() || (loaded.isValue() && !loaded.value.is_object()))
        return "The frame fit file is damaged. It was left alone.";
    nlohmann::json document = loaded.isValue() ? loaded.value : nlohmann::json::object();
    // nlohmann reads a list of pairs that each begin with a string as an object. The assignment
    // replaces the entire earlier entry of this source.
    document[name] = {
        {"fit", std::string(rawValue(picture.fit))},
        {"crop", std::string(rawValue(picture.crop))},
        {"aspect", std::string(stored(picture.aspect))},
    };
    return StudioFile::write(file(home), document, "The frame fit could not be saved.", fileManager);
}

} // namespace ostrel
