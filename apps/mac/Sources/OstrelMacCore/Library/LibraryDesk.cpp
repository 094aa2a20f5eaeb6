#include "Library/LibraryDesk.hpp"

#include "Library/BrandKit.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryShortcut.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>

namespace ostrel {

bool LibraryDesk::flag(const nlohmann::json* value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() != 0;
    if (value->is_number_integer())
        return value->get<std::int64_t>() != 0;
    if (value->is_number_float())
        return value->get<double>() != 0.0;
    return false;
}

nlohmann::json LibraryDesk::deepValue(nlohmann::json value)
{
    return value;
}

std::filesystem::path LibraryDesk::catalogURL(const LegacyPaths& paths, const FileManager& fileManager)
{
    return paths.catalogFile(paths.settingsText(fileManager));
}

static bool isListOrAbsent(const nlohmann::json& document, const char* key)
{
    const auto* value = member(document, key);
    return !value || value->is_array();
}

std::optional<nlohmann::json> LibraryDesk::catalogToEdit(const std::filesystem::path& url, const FileManager& fileManager)
{
    auto read = readCatalog(url, fileManager);
    switch (read.kind) {
    case CatalogRead::Kind::damaged:
        return std::nullopt;
    case CatalogRead::Kind::missing:
        return defaultCatalog();
    case CatalogRead::Kind::document:
        return std::move(read.document);
    }
    return std::nullopt;
}

CatalogRead LibraryDesk::readCatalog(const std::filesystem::path& url, const FileManager& fileManager)
{
    auto file = JSONFile::load(url, fileManager);
    if (file.isMissing())
        return {CatalogRead::Kind::missing, nullptr};
    if (file.isDamaged() || !file.value.is_object())
        return {CatalogRead::Kind::damaged, nullptr};
    auto document = deepValue(std::move(file.value));
    const auto* seq = member(document, "seq");
    if (seq && !seq->is_null() && !LibraryRules::uint(seq))
        return {CatalogRead::Kind::damaged, nullptr};
    for (const auto* key : {"projects", "folders", "categories", "rows", "trash", "kits", "presets"}) {
        if (!isListOrAbsent(document, key))
            return {CatalogRead::Kind::damaged, nullptr};
    }
    return {CatalogRead::Kind::document, std::move(document)};
}

void LibraryDesk::writeCatalog(const nlohmann::json& catalog, const std::filesystem::path& url, FileManager& fileManager)
{
    const auto text = AtomicFile::jsonText(catalog);
    // What the presenter recorded and named is theirs alone, as the data folder is.
    constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    try {
        AtomicFile::write(url, text, fileManager, ownerOnly);
    } catch (const std::filesystem::filesystem_error&) {
        AtomicFile::write(url, text, fileManager, ownerOnly);
    }
}

nlohmann::json LibraryDesk::defaultCatalog()
{
    nlohmann::json bindings = nlohmann::json::object();
    for (const auto& [action, chord] : defaultShortcuts)
        bindings[action] = chord;
    return {
        {"seq", 0},
        {"current_project", ""},
        {"projects", nlohmann::json::array()},
        {"folders", nlohmann::json::array()},
        {"categories", nlohmann::json::array()},
        {"rows", nlohmann::json::array()},
        {"trash", nlohmann::json::array()},
        {"discarded", nlohmann::json::array()},
        {"kits", nlohmann::json::array({LibraryRules::brandJSON(BrandKit::ostrel)})},
        {"shortcuts", {{"bindings", bindings}}},
        {"recovery", nlohmann::json::array()},
        {"settings", {{"recording_folder", ""}, {"camera_default", ""}, {"displays", nlohmann::json::array()}}},
        {"captions", nlohmann::json::object()},
        {"presets", nlohmann::json::array()},
        {"active_preset", ""},
    };
}

bool LibraryDesk::sameJSON(const nlohmann::json& one, const nlohmann::json& other)
{
    try {
        return one.dump() == other.dump();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void LibraryDesk::collectIDs(const nlohmann::json& value, std::vector<std::string>& ids)
{
    if (value.is_object()) {
        const auto id = LibraryRules::string(member(value, "id"));
        if (id && !id->empty())
            ids.push_back(*id);
        for (const auto& [key, child] : value.items()) {
            if (key != "id")
                collectIDs(child, ids);
        }
        return;
    }
    if (value.is_array()) {
        for (const auto& element : value)
            collectIDs(element, ids);
    }
}

static std::optional<std::uint64_t> idNumber(const std::string& id)
{
    const auto dash = id.rfind('-');
    if (dash == std::string::npos)
        return std::nullopt;
    const std::string_view suffix(id.data() + dash + 1, id.size() - dash - 1);
    if (suffix.empty())
        return std::nullopt;
    for (const char character : suffix) {
        if (character < '0' || character > '9')
            return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto result = std::from_chars(suffix.data(), suffix.data() + suffix.size(), number);
    if (result.ec != std::errc() || result.ptr != suffix.data() + suffix.size())
        return std::nullopt;
    return number;
}

void LibraryDesk::coverSequence(nlohmann::json& catalog, const nlohmann::json& project)
{
    const auto counter = LibraryRules::uint(member(catalog, "seq")).value_or(0);
    auto highest = counter;
    std::vector<std::string> ids;
    collectIDs(project, ids);
    for (const auto& id : ids) {
        const auto number = idNumber(id);
        if (number && *number > highest)
            highest = *number;
    }
    if (highest != counter)
        catalog["seq"] = highest;
}

} // namespace ostrel
