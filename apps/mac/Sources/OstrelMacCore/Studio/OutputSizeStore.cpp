/*
 * Keeps the chosen long edge as JSON on disk. load tries two files in turn through longEdgeIn,
 * while save writes only the first, so a saved pick hides the legacy value from then on. No copy
 * is held in memory; each load or save reads the file afresh.
 */
#include "Studio/OutputSizeStore.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"

#include <cmath>

namespace ostrel {

namespace {

// One of the four long edges under `key`; a number that is not written as an integer counts by
// its whole part.
std::optional<std::int64_t> longEdgeIn(const std::filesystem::path& path, const char* key,
    const FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(path, fileManager);
    if (!loaded.isValue() || !loaded.value.is_object())
        return std::nullopt;
    const nlohmann::json* value = member(loaded.value, key);
    if (!value || !value->is_number())
        return std::nullopt;
    std::int64_t edge = 0;
    if (value->is_number_integer()) {
        const auto whole = signedInteger(value);
        if (!whole)
            return std::nullopt;
        edge = *whole;
    } else {
        // 1920.7 counts as 1920. The checks must precede the cast, because converting a double
        // that the integer type cannot hold is undefined.
        const double number = std::trunc(value->get<double>());
        if (!std::isfinite(number) || std::fabs(number) > 1e9)
            return std::nullopt;
        edge = static_cast<std::int64_t>(number);
    }
    // An unlisted number gives none here, not 1080p as in fromLongEdge, so that load can still go
    // on to the legacy file.
    if (edge == 1280 || edge == 1920 || edge == 2560 || edge == 3840)
        return edge;
    return std::nullopt;
}

} // namespace

std::filesystem::path OutputSizeStore::file(const std::filesystem::path& home)
{
    return LegacyPaths {home}.dotOstrel() / HomeFiles::outputSize;
}

std::filesystem::path OutputSizeStore::studioLive(const std::filesystem::path& home, const FileManager& fileManager)
{
    return LibraryDesk::catalogURL(LegacyPaths {home}, fileManager).parent_path() / HomeFiles::studioLive;
}

bool OutputSizeStore::allowsChange(bool recording, bool publishing)
{
    return !recording && !publishing;
}

OutputPick OutputSizeStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    auto edge = longEdgeIn(file(home), "longEdge", fileManager);
    if (!edge)
        edge = longEdgeIn(studioLive(home, fileManager), "output_long_edge", fileManager);
    return edge ? OutputPicks::fromLongEdge(*edge) : OutputPick::p1080;
}

std::optional<std::string> OutputSizeStore::save(OutputPick pick, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const JSONFile loaded = JSONFile::load(file(home), fileManager);
    // Valid JSON that is no object, such as a list, is refused too; setting a key on a list would
    // throw.
    if (loaded.isDamaged() || (loaded.isValue() && !loaded.value.is_object()))
        return "The output size file is damaged. It was left alone.";
    // Starting from the loaded object keeps the file's other keys.
    nlohmann::json document = loaded.isValue() ? loaded.value : nlohmann::json::object();
    document["longEdge"] = OutputPicks::longEdge(pick);
    return StudioFile::write(file(home), document, "The output size could not be saved.", fileManager);
}

} // namespace ostrel
