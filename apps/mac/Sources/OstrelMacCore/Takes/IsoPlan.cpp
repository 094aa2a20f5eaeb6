/*
 * Names a session's per-source files, saves their list as a manifest and reads it back. tracks()
 * and extraTrack() both go through named(), which claims a stem in a set its caller owns, so that
 * set must already hold the stems in use. Both readers start from manifestTracks(). To recognise a
 * per-source file, the given path and the listed paths each pass through canonical(), so that
 * links and dots do not hide a match.
 */
#include "Takes/IsoPlan.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace fs = std::filesystem;

std::string IsoPlan::sanitize(std::string_view id)
{
    std::string stem;
    for (const auto& character : graphemes(id)) {
        // A character of several bytes fails the size test and is replaced as one unit, so "é 1"
        // becomes "__1" with one underscore for the letter and one for the space.
        const bool kept = character.size() == 1
            && ((character[0] >= 'A' && character[0] <= 'Z') || (character[0] >= 'a' && character[0] <= 'z')
                || (character[0] >= '0' && character[0] <= '9') || character[0] == '-' || character[0] == '_');
        stem += kept ? character : "_";
    }
    return stem.empty() ? "track" : stem;
}

std::string IsoPlan::unique(const std::string& stem, std::set<std::string>& used)
{
    std::string candidate = stem;
    // Numbered candidates are tested too: with "mic" and "mic-2" taken, the result is "mic-3".
    for (int number = 2; used.contains(candidate); ++number)
        candidate = stem + "-" + std::to_string(number);
    used.insert(candidate);
    return candidate;
}

std::optional<std::string> IsoPlan::fileExtension(std::string_view kind)
{
    if (kind == "display" || kind == "camera")
        return "mp4";
    if (kind == "microphone" || kind == "audio")
        return "m4a";
    return std::nullopt;
}

std::string IsoPlan::shown(std::string_view label, std::string_view fallback)
{
    auto text = trimmed(label);
    return text.empty() ? std::string(fallback) : text;
}

// The track of `source` with a stem not in `used`; none for a kind without a file type.
static std::optional<IsoTrack> named(const fs::path& folder, const IsoSource& source, std::set<std::string>& used)
{
    const auto extension = IsoPlan::fileExtension(source.kind);
    // The kind is tested before a stem is claimed, so a refused source leaves `used` unchanged.
    if (!extension)
        return std::nullopt;
    // Different ids can share a stem: "mic 1" and "mic/1" both become "mic_1", and the second file
    // is then named "mic_1-2".
    const auto stem = IsoPlan::unique(IsoPlan::sanitize(source.id), used);
    const auto path = fs::absolute(folder / (stem + "." + *extension)).lexically_normal();
    return IsoTrack{source.id, IsoPlan::shown(source.label, source.kind), source.kind, path.string()};
}

std::optional<std::vector<IsoTrack>> IsoPlan::tracks(const fs::path& folder, const std::vector<IsoSource>& sources)
{
    std::vector<IsoTrack> planned;
    std::set<std::string> used;
    for (const auto& source : sources) {
        auto track = named(folder, source, used);
        if (!track)
            return std::nullopt;
        planned.push_back(std::move(*track));
    }
    return planned;
}

std::optional<IsoTrack> IsoPlan::extraTrack(const fs::path& folder, const IsoSource& source, const std::vector<IsoTrack>& existing)
{
    std::set<std::string> used;
    for (const auto& track : existing)
        used.insert(fs::path(track.path).stem().string());
    return named(folder, source, used);
}

fs::path IsoPlan::writeSession(const fs::path& folder, std::uint64_t startedUnixMs, const std::vector<IsoTrack>& tracks,
    FileManager& fileManager)
{
    fileManager.createDirectories(folder);
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& track : tracks)
        entries.push_back({{"kind", track.kind}, {"label", track.label}, {"path", track.path}, {"source_id", track.sourceID}});
    const auto file = folder / HomeFiles::sessionManifest;
    AtomicFile::writeJSON(file, {{"started_unix_ms", startedUnixMs}, {"tracks", entries}}, fileManager);
    return file;
}

// Returns the whole manifest, but only when it holds a "tracks" array; both readers rely on this
// when they call at("tracks") without a check of their own.
static std::optional<nlohmann::json> manifestTracks(const fs::path& folder, const FileManager& fileManager)
{
    auto file = JSONFile::loadObject(folder / HomeFiles::sessionManifest, fileManager);
    if (!file.isValue())
        return std::nullopt;
    const auto tracks = file.value.find("tracks");
    if (tracks == file.value.end() || !tracks->is_array())
        return std::nullopt;
    return std::move(file.value);
}

static std::string textOf(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<IsoPlan::Session> IsoPlan::readSession(const fs::path& folder, const FileManager& fileManager)
{
    const auto manifest = manifestTracks(folder, fileManager);
    if (!manifest)
        return std::nullopt;
    Session session;
    const auto started = manifest->find("started_unix_ms");
    if (started != manifest->end() && started->is_number() && !started->is_boolean()) {
        // Each form of JSON number is converted separately. A negative integer gives 0, and 1700.9
        // is cut to 1700. The upper bound is 2 to the 64th: converting a double that large to a
        // 64-bit unsigned value is undefined, so such a start stays 0.
        if (started->is_number_unsigned())
            session.startedUnixMs = started->get<std::uint64_t>();
        else if (started->is_number_integer())
            session.startedUnixMs = started->get<std::int64_t>() < 0 ? 0 : started->get<std::uint64_t>();
        else if (started->get<double>() >= 0 && started->get<double>() < 18446744073709551616.0)
            session.startedUnixMs = static_cast<std::uint64_t>(started->get<double>());
    }
    for (const auto& entry : manifest->at("tracks")) {
        if (!entry.is_object())
            continue;
        auto path = textOf(entry, "path");
        if (path.empty())
            continue;
        // The path is kept as the manifest spells it; sourcePaths() is the reader that makes paths
        // canonical for comparison.
        session.tracks.push_back({textOf(entry, "source_id"), textOf(entry, "label"), textOf(entry, "kind"), path});
    }
    return session;
}

std::set<std::string> IsoPlan::sourcePaths(const fs::path& folder, const FileManager& fileManager)
{
    std::set<std::string> paths;
    const auto manifest = manifestTracks(folder, fileManager);
    if (!manifest)
        return paths;
    for (const auto& entry : manifest->at("tracks")) {
        if (!entry.is_object())
            continue;
        const auto found = entry.find("path");
        if (found == entry.end() || !found->is_string())
            continue;
        auto path = canonical(found->get<std::string>());
        if (!path.empty())
            paths.insert(std::move(path));
    }
    return paths;
}

std::string IsoPlan::canonical(std::string_view path)
{
    CanonicalPaths resolved;
    return canonical(path, resolved);
}

std::string IsoPlan::canonical(std::string_view path, CanonicalPaths& resolved)
{
    const auto text = trimmed(path);
    if (text.empty())
        return {};
    auto whole = resolved.of(fs::path(text));
    // When the resolver gives nothing, the path is just made absolute and tidied as text. The
    // error_code overload reports a failure by an empty path instead of an exception, and the
    // result is then empty text.
    if (!whole) {
        std::error_code error;
        whole = fs::absolute(fs::path(text), error).lexically_normal();
    }
    auto result = whole->string();
    // Dropping the trailing slash makes "/a/b/" equal "/a/b"; the size test keeps the root "/"
    // from becoming empty.
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool IsoPlan::isSourceMovie(std::string_view path, const FileManager& fileManager)
{
    CanonicalPaths resolved(fileManager);
    return isSourceMovie(path, fileManager, resolved);
}

bool IsoPlan::isSourceMovie(std::string_view path, const FileManager& fileManager, CanonicalPaths& resolved)
{
    if (isBlank(path))
        return false;
    // Only a folder with a session manifest holds per-source files. For a plain path whose last
    // part is no link, the movie's canonical folder is the folder it names: without a manifest
    // there, nothing needs resolving.
    if (const auto text = trimmed(path); isPlainAbsolutePath(text)) {
        const auto type = fileManager.entryType(text);
        if (type != fs::file_type::symlink && type != fs::file_type::none) {
            // The manifest beside the movie, made as text: this runs for every take of a pass.
            std::string manifest(text, 0, text.rfind('/') + 1);
            // The text so far ends with the slash, "/s/" for "/s/cam.mp4", so the file name can be
            // added directly.
            manifest += HomeFiles::sessionManifest;
            if (!fileManager.exists(manifest))
                return false;
        }
    }
    const auto canonicalPath = canonical(path, resolved);
    if (canonicalPath.empty())
        return false;
    // The folder is taken from the resolved path, so a link kept elsewhere is judged by the
    // manifest beside the real file.
    return sourcePaths(fs::path(canonicalPath).parent_path(), fileManager).contains(canonicalPath);
}

} // namespace ostrel
