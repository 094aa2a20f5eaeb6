/*
 * Keeps custom names in the "names" object of a JSON file. Both readers end in namesOf, which
 * drops unusable entries, and save runs names through the same cleaned as the readers, so a name
 * reads back as it was stored.
 */
#include "Studio/NameBook.hpp"

#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StudioFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

std::string NameBook::cleaned(std::string_view name)
{
    std::string text(name);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return trimmed(text);
}

static std::map<std::string, std::string> namesOf(const nlohmann::json& document)
{
    std::map<std::string, std::string> found;
    if (!document.is_object())
        return found;
    const auto entries = document.find("names");
    if (entries == document.end() || !entries->is_object())
        return found;
    for (const auto& [key, value] : entries->items()) {
        if (!value.is_string())
            continue;
        std::string name = NameBook::cleaned(value.get<std::string>());
        // Entries with a blank key or a name that is empty after cleaning are skipped one by one,
        // so a bad entry does not cost the others. The key is returned untrimmed, just as the file
        // has it.
        if (!isBlank(key) && !name.empty())
            found.emplace(key, std::move(name));
    }
    return found;
}

std::map<std::string, std::string> NameBook::names(const std::filesystem::path& at, const FileManager& fileManager)
{
    return namesOf(JSONFile::loadObject(at, fileManager).value);
}

std::map<std::string, std::string> NameBook::names(std::string_view in)
{
    // With exceptions off, a syntax error gives a discarded value, which is not an object, so
    // namesOf returns an empty map.
    return namesOf(nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false));
}

std::optional<std::string> NameBook::save(std::string_view key, std::string_view name, const std::filesystem::path& to,
    FileManager& fileManager)
{
    const std::string trimmedKey = trimmed(key);
    if (trimmedKey.empty())
        return "Display id is missing.";
    const std::string clean = cleaned(name);
    // Counted after cleaning and in graphemes, so outer blanks are free and a letter with a
    // combining accent counts once.
    if (graphemeCount(clean) > maxLength)
        return "Use " + std::to_string(maxLength) + " characters or fewer.";
    auto stored = JSONFile::loadObject(to, fileManager);
    if (stored.isDamaged())
        return "The name file is damaged. It was left alone.";
    nlohmann::json document = stored.isValue() ? std::move(stored.value) : nlohmann::json::object();
    nlohmann::json entries = nlohmann::json::object();
    // The stored entries are copied whole, including those the readers skip. A "names" value that
    // is not an object is replaced by a new one.
    if (const auto found = document.find("names"); found != document.end() && found->is_object())
        entries = *found;
    // Erasing a key that is not there changes nothing, but the file is still written.
    if (clean.empty())
        entries.erase(trimmedKey);
    else
        entries[trimmedKey] = clean;
    document["names"] = std::move(entries);
    return StudioFile::write(to, document, "The name could not be saved.", fileManager);
}

} // namespace ostrel
