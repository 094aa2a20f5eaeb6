#include "Library/LibraryReader.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"

#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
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
    std::string problem;
};

constexpr std::size_t deepestSessionLevel = 8;

} // namespace

static Read readValue(const std::filesystem::path& url, const FileManager& fileManager)
{
    if (!fileManager.exists(url))
        return {Read::Kind::missing, nullptr, {}};
    std::string bytes;
    try {
        bytes = fileManager.readFile(url);
    } catch (const std::exception&) {
        return {Read::Kind::problem, nullptr, "could not be read"};
    }
    if (bytes.empty())
        return {Read::Kind::problem, nullptr, "empty and was not replaced"};
    auto value = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !(value.is_object() || value.is_array()))
        return {Read::Kind::problem, nullptr, "is damaged and was not replaced"};
    return {Read::Kind::value, LibraryDesk::deepValue(std::move(value)), {}};
}

static std::optional<nlohmann::json> readObject(const std::filesystem::path& url, const FileManager& fileManager,
    std::vector<std::string>& problems)
{
    auto read = readValue(url, fileManager);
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
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return static_cast<std::int64_t>(std::min<std::uint64_t>(number, std::numeric_limits<std::int64_t>::max()));
    }
    if (value->is_number_float()) {
        const auto number = std::trunc(value->get<double>());
        if (!std::isfinite(number))
            return std::nullopt;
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
        auto redacted = LibraryReader::redactDestination(jsonText(element, "url").value_or(""));
        if (shownName.empty() || !LibraryReader::isSavedDestination(redacted))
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
        return;
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& name : entries) {
        if (name.starts_with('.'))
            continue;
        const auto child = folder / name;
        if (!fileManager.isDirectory(child))
            continue;
        const auto manifest = child / HomeFiles::projectManifest;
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
    snapshot.recordingFolder = folderText.empty() ? paths.dotOstrel() : std::filesystem::path(folderText);
    if (settings) {
        snapshot.settingsFound = true;
        snapshot.cloudEnabled = jsonFlag(*settings, "cloud_enabled").value_or(false);
        snapshot.defaultLayout = jsonText(*settings, "default_layout").value_or("");
        snapshot.cameraOverlay = jsonFlag(*settings, "camera_overlay").value_or(true);
    }

    if (const auto studio = readObject(paths.studioStateFile(), fileManager, problems)) {
        snapshot.scene = jsonText(*studio, "scene").value_or(snapshot.scene);
        snapshot.layout = jsonText(*studio, "layout").value_or(snapshot.layout);
        snapshot.stream = jsonText(*studio, "stream").value_or(snapshot.stream);
        snapshot.reconnecting = jsonFlag(*studio, "reconnecting").value_or(false);
        snapshot.retries = int64(member(*studio, "retries")).value_or(0);
    }

    snapshot.streamDestinations = readDestinations(paths.streamPresetsFile(), fileManager, problems);

    const auto settingsText = folderText.empty()
        ? std::optional<std::string>()
        : std::optional<std::string>(nlohmann::json{{"folder", folderText}}.dump());
    if (const auto catalog = readObject(paths.catalogFile(settingsText), fileManager, problems)) {
        snapshot.currentProjectID = jsonText(*catalog, "current_project").value_or("");
        snapshot.activePresetID = jsonText(*catalog, "active_preset").value_or("");
        snapshot.projects = names(member(*catalog, "projects"));
        snapshot.studioPresets = names(member(*catalog, "presets"));
    }

    readSessions(snapshot.recordingFolder, 0, fileManager, problems, snapshot.sessions);
    return snapshot;
}

static std::string lowercasedASCII(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower;
}

static std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%' && index + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[index + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[index + 2]))) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(index + 1, 2)), nullptr, 16));
            index += 2;
            continue;
        }
        decoded += text[index];
    }
    return decoded;
}

// Query items that carry a credential. The destinations file used to keep only "authorization"
// and "bearer" out; signed and token URLs put their secrets under many more names.
static bool isCredentialName(std::string_view name)
{
    static const std::set<std::string, std::less<>> names = {
        "authorization", "bearer", "key", "token", "access_token", "refresh_token", "id_token", "auth",
        "auth_token", "api_key", "apikey", "stream_key", "streamkey", "secret", "client_secret", "password",
        "passwd", "pwd", "pass", "sig", "signature", "x-amz-signature", "x-amz-credential", "x-amz-security-token",
    };
    const auto lower = lowercasedASCII(percentDecoded(name));
    if (names.contains(lower))
        return true;
    for (const std::string_view suffix : {"_token", "-token", "_key", "-key", "_secret", "-secret", "_password"}) {
        if (lower.ends_with(suffix))
            return true;
    }
    return false;
}

static std::string hostOf(std::string_view authority)
{
    const auto at = authority.rfind('@');
    return std::string(at == std::string_view::npos ? authority : authority.substr(at + 1));
}

static std::string redactWeb(const std::string& scheme, std::string_view rest)
{
    const auto question = rest.find('?');
    const auto beforeQuery = rest.substr(0, question);
    const auto slash = beforeQuery.find('/');
    const auto host = hostOf(beforeQuery.substr(0, slash));
    if (host.empty())
        return {};
    auto result = scheme + "://" + host;
    if (slash != std::string_view::npos)
        result += "/" + std::string(beforeQuery.substr(slash + 1));
    if (question == std::string_view::npos)
        return result;
    std::vector<std::string_view> kept;
    auto query = rest.substr(question + 1);
    while (true) {
        const auto amp = query.find('&');
        const auto item = query.substr(0, amp);
        if (!item.empty() && !isCredentialName(item.substr(0, item.find('='))))
            kept.push_back(item);
        if (amp == std::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    for (std::size_t index = 0; index < kept.size(); ++index)
        result += (index == 0 ? "?" : "&") + std::string(kept[index]);
    return result;
}

static std::string redactStream(const std::string& scheme, std::string_view rest)
{
    const auto start = rest.find_first_not_of("?#");
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
    const auto head = rest.substr(0, rest.find_first_of("?#"));
    const auto slash = head.find('/');
    if (slash == std::string_view::npos) {
        const auto host = hostOf(head);
        return host.empty() ? std::string() : scheme + "://" + host;
    }
    const auto host = hostOf(head.substr(0, slash));
    if (host.empty())
        return {};
    auto path = head.substr(slash + 1);
    while (!path.empty()) {
        const auto next = path.find('/');
        const auto part = path.substr(0, next);
        if (!part.empty())
            return scheme + "://" + host + "/" + std::string(part);
        if (next == std::string_view::npos)
            break;
        path = path.substr(next + 1);
    }
    return scheme + "://" + host;
}

std::string LibraryReader::redactDestination(std::string_view url)
{
    const auto text = trimmed(url);
    const std::string_view whole = std::string_view(text).substr(0, text.find('#'));
    const auto separator = whole.find("://");
    if (separator == std::string_view::npos)
        return {};
    const std::string scheme(whole.substr(0, separator));
    const auto rest = whole.substr(separator + 3);
    if (scheme == "http" || scheme == "https")
        return redactWeb(scheme, rest);
    if (scheme == "rtmp" || scheme == "rtmps")
        return redactStream(scheme, rest);
    return {};
}

bool LibraryReader::isSavedDestination(std::string_view text)
{
    for (const std::string_view prefix : {"rtmp://", "rtmps://", "https://", "http://"}) {
        if (text.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace ostrel
