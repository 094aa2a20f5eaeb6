/*
 * Edits a take's tags and title in its catalog row and supplies the page's texts and checks around
 * them. Each desk operation hands the rule of the same name to edit(), which runs it on the
 * catalog and returns the new view. Both rules take one path: make sure a row exists, copy it,
 * change the copy and put it back with replaceRow. The remaining functions work on texts and lists
 * alone.
 */
#include "Library/LibraryTags.hpp"

#include "Takes/TakeNames.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/LibraryView.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

// Gives a copy, so a rule's changes reach the catalog only once it passes the row to replaceRow.
static nlohmann::json rowOf(const nlohmann::json& catalog, std::string_view path)
{
    const auto* row = detail::takeRow(catalog, path);
    if (!row)
        throw LibraryError("that take is not in the library");
    return *row;
}

void LibraryRules::addTag(nlohmann::json& catalog, std::string_view path, std::string_view tag)
{
    const std::string name = trimmed(tag);
    // Refused before ensureTake, so a blank tag adds no row to the document.
    if (name.empty())
        throw LibraryError("a tag needs a name");
    ensureTake(catalog, path, "", 0);
    auto row = rowOf(catalog, path);
    auto tags = stringList(member(row, "tags"));
    // The comparison is exact, so "Talk" and "talk" can both stand on one take.
    if (std::find(tags.begin(), tags.end(), name) == tags.end())
        tags.push_back(name);
    row["tags"] = tags;
    replaceRow(catalog, row);
}

void LibraryRules::renameTake(nlohmann::json& catalog, std::string_view path, std::string_view title)
{
    const std::string take = trimmed(path);
    if (take.empty())
        throw LibraryError("a recording needs a path");
    ensureTake(catalog, take, "", 0);
    auto row = rowOf(catalog, take);
    row["title"] = trimmed(title);
    replaceRow(catalog, row);
}

LibraryView LibraryDesk::addTag(const LegacyPaths& paths, std::string_view path, std::string_view tag,
    FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::addTag(catalog, path, tag); });
}

LibraryView LibraryDesk::renameTake(const LegacyPaths& paths, std::string_view path, std::string_view title,
    FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::renameTake(catalog, path, title); });
}

std::string LibraryTag::notice(std::string_view tag)
{
    std::string name = trimmed(tag);
    if (name.empty())
        name = "that tag";
    return "Tagged " + name + ". The movie stays where it is.";
}

bool LibraryTag::shows(const std::vector<std::string>& tags, std::string_view query)
{
    if (query.empty())
        return true;
    const std::string wanted = lowercased(query);
    // The query "AL" finds the tag "Talk", but "al " does not, because its space is part of what
    // is searched for.
    return std::any_of(tags.begin(), tags.end(),
        [&](const std::string& tag) { return lowercased(tag).find(wanted) != std::string::npos; });
}

std::vector<std::string> LibraryTag::toggle(const std::vector<std::string>& picked, std::string_view path)
{
    std::vector<std::string> result = picked;
    if (std::find(picked.begin(), picked.end(), path) == picked.end()) {
        result.emplace_back(path);
        return result;
    }
    // Erases by value, not by position: {a, b, a} toggled with a gives {b}.
    std::erase(result, std::string(path));
    return result;
}

bool LibraryTag::canTag(const std::vector<std::string>& picked, std::string_view tag)
{
    // Turns down a blank tag up front, which addTag would otherwise answer with an error.
    return !picked.empty() && !isBlank(tag);
}

std::string LibraryRename::shownTitle(std::string_view path, std::string_view title, const TimeZone& timeZone)
{
    if (std::string shown = trimmed(title); !shown.empty())
        return shown;
    if (auto label = TakeNames::label(path, timeZone))
        return *label;
    return std::filesystem::path(path).filename().string();
}

std::string LibraryRename::notice(std::string_view title)
{
    return isBlank(title) ? "Name cleared. The file stays where it is." : "Name saved. The file stays where it is.";
}

} // namespace ostrel
