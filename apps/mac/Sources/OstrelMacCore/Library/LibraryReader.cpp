/*
 * Gathers one snapshot of the library from the settings, studio state, stream presets, catalog and
 * session manifests. The settings come first, because their folder decides both where the catalog
 * is looked for and which tree is searched for sessions. Each file is read on its own: a missing
 * one leaves its part of the snapshot at the defaults, and a damaged or wrongly shaped one also
 * adds a line to the shared problem list, while loading goes on with the rest.
 */
#include "Library/LibraryReader.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/StreamDestination.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

namespace ostrel {

namespace {

// The result of reading one JSON file: the value, a problem message, or nothing there.
struct Read {
    enum class Kind { value, problem, missing };
    Kind kind = Kind::missing;
    nlohmann::json value;
    // Words without the file's name, which the callers put in front.
    std::string problem;
};

// Bounds the recursion of readSessions. The recording folder is level 0 and folders at levels 0 to
// 7 are listed, so a session is found at most eight levels below it.
constexpr std::size_t deepestSessionLevel = 8;

} // namespace

static Read readValue(const std::filesystem::path& url, const FileManager& fileManager,
    std::uintmax_t limit = StoredFile::largest)
{
    auto file = JSONFile::load(url, fileManager, limit);
    switch (file.damage) {
    case JSONFile::Damage::none:
        break;
    case JSONFile::Damage::unreadable:
        return {Read::Kind::problem, nullptr, "could not be read"};
    case JSONFile::Damage::tooLarge:
        return {Read::Kind::problem, nullptr, StoredFile::tooLargeWords};
    case JSONFile::Damage::notPlainFile:
        return {Read::Kind::problem, nullptr, StoredFile::notPlainFileWords};
    case JSONFile::Damage::empty:
        return {Read::Kind::problem, nullptr, "empty and was not replaced"};
    case JSONFile::Damage::malformed:
        return {Read::Kind::problem, nullptr, "is damaged and was not replaced"};
    }
    // Asked only after the damage, so a file that is there but cannot be used is reported as a
    // problem, not passed over as missing.
    if (file.isMissing())
        return {Read::Kind::missing, nullptr, {}};
    return {Read::Kind::value, LibraryDesk::deepValue(std::move(file.value)), {}};
}

// A missing file gives none without a problem line; any other failure gives none and adds one,
// such as the file's name followed by ": expected an object".
static std::optional<nlohmann::json> readObject(const std::filesystem::path& url, const FileManager& fileManager,
    std::vector<std::string>& problems, std::uintmax_t limit = StoredFile::largest)
{
    auto read = readValue(url, fileManager, limit);
    const auto name = url.filename().string();
    switch (read.kind) {
    case Read::Kind::missing:
        return std::nullopt;
    case Read::Kind::problem:
        problems.push_back(name + ": " + read.problem);
        return std::nullopt;
    case Read::Kind::value:
        break;
    }
    if (!read.value.is_object()) {
        problems.push_back(name + ": expected an object");
        return std::nullopt;
    }
    // The move is needed to avoid a copy: a member of a local is not moved out by a plain return.
    return std::move(read.value);
}

// Values count only in their stated JSON type here.
static std::optional<std::string> jsonText(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

static std::optional<bool> jsonFlag(const nlohmann::json& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

static std::optional<std::int64_t> int64(const nlohmann::json* value)
{
    if (!value)
        return std::nullopt;
    // The library counts unsigned numbers as integers too, so they are kept out here and capped
    // below.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // Values above the signed range stop at its top: 18446744073709551615 becomes
        // 9223372036854775807.
        return static_cast<std::int64_t>(std::min<std::uint64_t>(number, std::numeric_limits<std::int64_t>::max()));
    }
    if (value->is_number_float()) {
        const auto number = std::trunc(value->get<double>());
        if (!std::isfinite(number))
            return std::nullopt;
        // Converting a double outside the signed range is undefined, and the largest signed value
        // itself rounds up to one past the range as a double. The bounds therefore lie a little
        // inside it. The fraction was cut toward zero before: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(std::clamp(number, -9.2e18, 9.2e18));
    }
    return std::nullopt;
}

static std::vector<NamedSummary> names(const nlohmann::json* value)
{
    std::vector<NamedSummary> summaries;
    if (!value || !value->is_array())
        return summaries;
    for (const auto& element : *value) {
        // An object without a text id or name still counts, with that field empty; other elements
        // are skipped.
        if (element.is_object())
            summaries.push_back({jsonText(element, "id").value_or(""), jsonText(element, "name").value_or("")});
    }
    return summaries;
}

static std::vector<StreamDestination> readDestinations(const std::filesystem::path& url, const FileManager& fileManager,
    std::vector<std::string>& problems)
{
    const auto read = readValue(url, fileManager);
    const auto name = url.filename().string();
    switch (read.kind) {
    case Read::Kind::missing:
        return {};
    case Read::Kind::problem:
        problems.push_back(name + ": " + read.problem);
        return {};
    case Read::Kind::value:
        break;
    }
    if (!read.value.is_array()) {
        problems.push_back(name + ": expected a list");
        return {};
    }
    std::vector<StreamDestination> destinations;
    for (const auto& element : read.value) {
        if (!element.is_object())
            continue;
        auto shownName = trimmed(jsonText(element, "name").value_or(""));
        auto redacted = redactDestination(jsonText(element, "url").value_or(""));
        // The test runs on the redacted address, and that form is the one stored in the snapshot.
        // An entry with a blank name or a refused address is dropped without a problem line.
        if (shownName.empty() || !isSavedDestination(redacted))
            continue;
        destinations.push_back({jsonText(element, "id").value_or(""), std::move(shownName), std::move(redacted)});
    }
    return destinations;
}

static void readSessions(const std::filesystem::path& folder, std::size_t depth, const FileManager& fileManager,
    std::vector<std::string>& problems, std::vector<SessionFile>& sessions)
{
    if (depth >= deepestSessionLevel)
        return;
    std::vector<std::string> entries;
    try {
        for (const auto& entry : fileManager.contentsOfDirectory(folder))
            entries.push_back(entry.filename().string());
    } catch (const std::exception&) {
        // A folder that cannot be listed counts as having no sessions; its siblings are still
        // searched.
        return;
    }
    // Sorted so that the sessions come out in the same order however the disk lists them.
    std::sort(entries.begin(), entries.end());
    for (const auto& name : entries) {
        if (name.starts_with('.'))
            continue;
        const auto child = folder / name;
        if (!fileManager.isDirectory(child))
            continue;
        const auto manifest = child / HomeFiles::projectManifest;
        // Only children are tested, so a manifest directly in the recording folder makes no
        // session. The search goes on below a session as well, and an outer session comes before
        // the ones inside it.
        if (fileManager.isRegularFile(manifest)) {
            if (const auto project = readObject(manifest, fileManager, problems)) {
                sessions.push_back({child, jsonText(*project, "id").value_or(""), jsonText(*project, "name").value_or(""),
                    jsonText(*project, "layout").value_or("pip")});
            }
        }
        readSessions(child, depth + 1, fileManager, problems, sessions);
    }
}

LibrarySnapshot LibraryReader::load(const LegacyPaths& paths, const FileManager& fileManager)
{
    LibrarySnapshot snapshot;
    auto& problems = snapshot.problems;

    const auto settings = readObject(paths.settingsFile(), fileManager, problems);
    const auto folderText = settings ? trimmed(jsonText(*settings, "folder").value_or("")) : std::string();
    // A blank or missing folder setting falls back to the app's own folder, also when the settings
    // could not be read.
    snapshot.recordingFolder = folderText.empty() ? paths.dotOstrel() : std::filesystem::path(folderText);
    if (settings) {
        snapshot.settingsFound = true;
        snapshot.cloudEnabled = jsonFlag(*settings, "cloud_enabled").value_or(false);
        snapshot.defaultLayout = jsonText(*settings, "default_layout").value_or("");
        // Unlike the cloud flag, the overlay counts as on when its value is missing or not a
        // boolean.
        snapshot.cameraOverlay = jsonFlag(*settings, "camera_overlay").value_or(true);
    }

    if (const auto studio = readObject(paths.studioStateFile(), fileManager, problems)) {
        // Falling back to the snapshot's own value keeps its default when the key is missing or
        // not text.
        snapshot.scene = jsonText(*studio, "scene").value_or(snapshot.scene);
        snapshot.layout = jsonText(*studio, "layout").value_or(snapshot.layout);
        snapshot.stream = jsonText(*studio, "stream").value_or(snapshot.stream);
        snapshot.reconnecting = jsonFlag(*studio, "reconnecting").value_or(false);
        snapshot.retries = int64(member(*studio, "retries")).value_or(0);
    }

    snapshot.streamDestinations = readDestinations(paths.streamPresetsFile(), fileManager, problems);

    // The catalog lookup takes settings as JSON text, so one is built with just the trimmed
    // folder, the same value used for the recording folder. Without a folder it gets none.
    const auto settingsText = folderText.empty()
        ? std::optional<std::string>()
        : std::optional<std::string>(nlohmann::json{{"folder", folderText}}.dump());
    if (const auto catalog = readObject(paths.catalogFile(settingsText), fileManager, problems, StoredFile::largestLibraryFile)) {
        snapshot.currentProjectID = jsonText(*catalog, "current_project").value_or("");
        snapshot.activePresetID = jsonText(*catalog, "active_preset").value_or("");
        snapshot.projects = names(member(*catalog, "projects"));
        snapshot.studioPresets = names(member(*catalog, "presets"));
    }

    readSessions(snapshot.recordingFolder, 0, fileManager, problems, snapshot.sessions);
    return snapshot;
}

} // namespace ostrel
