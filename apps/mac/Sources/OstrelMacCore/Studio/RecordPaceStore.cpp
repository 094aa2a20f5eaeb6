/*
 * Reads and writes the recording pace as two keys of a JSON object. load() asks the data folder's
 * file first, then the legacy file, and ends at the standard pace; paceIn() reads both files by
 * the same rules, with only the quality key's name differing. save() touches the data folder's
 * file alone and reads it again before writing.
 */
#include "Studio/RecordPaceStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Studio/OutputSizeStore.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"

#include <cmath>

namespace ostrel {

namespace {

// A number written as an integer by its value, any other number by its whole part.
std::optional<double> frameRate(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    // Integers are taken first, as they need no finite check or truncation.
    if (const auto whole = signedInteger(value))
        return static_cast<double>(*whole);
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    // The fraction is cut, not rounded: 44.9 becomes 44 and so counts as 30 frames a second.
    return std::trunc(number);
}

// Accepts true or false, or a number, where anything but zero means high; other types count as
// missing.
std::optional<bool> qualityFlag(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    return std::nullopt;
}

std::optional<RecordPace> paceIn(const std::filesystem::path& path, const char* qualityKey,
    const FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(path, fileManager);
    if (!loaded.isValue() || !loaded.value.is_object())
        return std::nullopt;
    std::optional<double> fps = frameRate(member(loaded.value, "fps"));
    const std::optional<bool> high = qualityFlag(member(loaded.value, qualityKey));
    // A rate below 1 counts as missing, so a file with 0 and no quality flag gives no pace and the
    // next source is asked.
    if (fps && *fps < 1)
        fps.reset();
    // One usable key is enough for a pace; the other takes its default. A file holding only a true
    // quality flag gives 30 frames a second at high quality.
    if (!fps && !high)
        return std::nullopt;
    return RecordPace {
        fps && *fps >= 45 ? RecordRate::fps60 : RecordRate::fps30,
        high.value_or(false) ? RecordQuality::high : RecordQuality::standard,
    };
}

} // namespace

std::filesystem::path RecordPaceStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::recordPace;
}

bool RecordPaceStore::allowsChange(bool recording, bool publishing)
{
    return !recording && !publishing;
}

RecordPace RecordPaceStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    // The first file that gives a pace wins whole: a key it lacks is not looked up in the legacy
    // file.
    if (const auto pace = paceIn(file(home), "highQuality", fileManager))
        return *pace;
    if (const auto pace = paceIn(OutputSizeStore::studioLive(home, fileManager), "high_quality", fileManager))
        return *pace;
    return RecordPace::standard;
}

std::optional<std::string> RecordPaceStore::save(const RecordPace& pace, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(file(home), fileManager);
    // JSON that is not an object is refused too, since the two keys could not be set in it without
    // replacing it.
    if (loaded.isDamaged() || (loaded.isValue() && !loaded.value.is_object()))
        return "The frame rate file is damaged. It was left alone.";
    // Other keys of the loaded document are written back with the two set here.
    nlohmann::json document = loaded.isValue() ? loaded.value : nlohmann::json::object();
    document["fps"] = RecordRates::rawValue(pace.rate);
    document["highQuality"] = pace.quality == RecordQuality::high;
    return StudioFile::write(file(home), document, "The frame rate could not be saved.", fileManager);
}

} // namespace ostrel
