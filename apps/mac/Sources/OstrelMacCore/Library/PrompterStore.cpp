/*
 * Brings prompter settings into their stored forms and writes them into the project rows of the
 * catalog. The field-by-field setter and the pause toggle change the catalog inside edit; the
 * whole-script save takes the lock and reads, upgrades and writes the file itself, because its
 * anchor may name another catalog than the current one. These paths meet in storeScript, which
 * replaces the project's "prompter" object as a whole.
 */
#include "Library/PrompterStore.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryFolders.hpp"
#include "Home/LibraryLock.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/LibraryView.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

static constexpr std::uint64_t smallestFont = 12;
static constexpr std::uint64_t largestFont = 160;
static constexpr std::uint64_t widestMargin = 240;

std::string LibraryRules::prompterAlign(std::string_view align)
{
    const std::string word = lowercased(trimmed(align));
    if (word == "left" || word == "right")
        return word;
    if (word == "center" || word == "centre" || word == "middle")
        return "center";
    throw LibraryError("prompter alignment is left, center, or right");
}

// Fixed ASCII ranges keep the answer independent of the locale. The bytes of a multi-byte UTF-8
// letter lie outside them, so an accented name is refused.
static bool isFontByte(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == ' '
        || byte == ',' || byte == '-';
}

std::string LibraryRules::prompterFont(std::string_view font)
{
    const std::string name = trimmed(font);
    const std::string word = lowercased(name);
    if (name.empty() || word == "system")
        return {};
    // The generic names are stored in lower case, so " Serif " becomes "serif", while another name
    // keeps its capitals and loses just the outer blanks.
    if (word == "sans" || word == "serif" || word == "mono")
        return word;
    if (name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char byte) { return isFontByte(static_cast<unsigned char>(byte)); }))
        return name;
    throw LibraryError("prompter font uses letters, numbers, spaces, commas, or a hyphen");
}

static bool isHexDigit(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') || (character >= 'A' && character <= 'F');
}

static char lowerHex(char character)
{
    return character >= 'A' && character <= 'F' ? static_cast<char>(character - 'A' + 'a') : character;
}

std::string LibraryRules::prompterColor(std::string_view color)
{
    std::string digits = trimmed(color);
    if (!digits.empty() && digits.front() == '#')
        digits.erase(0, 1);
    // all_of is true for an empty string, so it is the length tests below that refuse "" and "#".
    const bool hex = std::all_of(digits.begin(), digits.end(), isHexDigit);
    if (hex && digits.size() == 6) {
        std::string result = "#";
        for (char digit : digits)
            result.push_back(lowerHex(digit));
        return result;
    }
    if (hex && digits.size() == 3) {
        std::string result = "#";
        // Each short digit is doubled: "#FA0" becomes "#ffaa00".
        for (char digit : digits)
            result.append(2, lowerHex(digit));
        return result;
    }
    throw LibraryError("prompter color is a hex color such as #ffffff");
}

nlohmann::json LibraryRules::prompterJSON(const PrompterScript& script)
{
    // The JSON library turns this list of key and value pairs into an object.
    // "excluded_from_capture" is a constant here, not a script field, and LibraryDesk::prompter
    // does not read it back.
    return {
        {"text", script.text},
        {"speed", script.speed},
        {"font_size", script.fontSize},
        {"mirror", script.mirror},
        {"paused", script.paused},
        {"align", script.align},
        {"font", script.font},
        {"color", script.color},
        {"margin", script.margin},
        {"excluded_from_capture", true},
    };
}

static void storeScript(nlohmann::json& catalog, std::string_view projectID, const PrompterScript& script)
{
    const auto* found = detail::projectRow(catalog, projectID);
    if (!found)
        throw LibraryError(LibraryDesk::missingProject);
    // Works on a copy of the row so that the project's other keys survive. The old prompter object
    // does not: keys in it that prompterJSON does not write are gone after a store.
    nlohmann::json project = *found;
    project["prompter"] = LibraryRules::prompterJSON(script);
    LibraryRules::replaceProject(catalog, project);
}

static void checkSpeed(std::uint64_t speed)
{
    if (speed == 0)
        throw LibraryError("the prompter speed must be at least 1 word per minute");
}

bool LibraryRules::togglePrompter(nlohmann::json& catalog)
{
    const std::string current = text(catalog, "current_project");
    const auto* project = detail::projectRow(catalog, current);
    if (!project)
        throw LibraryError(LibraryDesk::missingProject);
    auto script = LibraryDesk::prompter(member(*project, "prompter"));
    // The toggle stores a full row, so a project without a script gains the standard one, and
    // fields that could not be read are written back with their standard values.
    PrompterScript next = script.value_or(PrompterScript::standard);
    next.paused = script ? !script->paused : true;
    storeScript(catalog, current, next);
    return next.paused;
}

PrompterOpen LibraryDesk::openPrompter(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto view = load(paths, fileManager);
    return {{catalogURL(paths, fileManager), view.currentProjectID}, view.prompter};
}

LibraryView LibraryDesk::setPrompter(const LegacyPaths& paths, std::string_view projectID, std::string_view text,
    std::uint64_t speed, const std::optional<std::string>& align, const std::optional<std::string>& font,
    const std::optional<std::string>& color, std::optional<std::uint64_t> fontSize, std::optional<std::uint64_t> margin,
    std::optional<bool> mirror, std::optional<bool> paused, FileManager& fileManager)
{
    // The empty third argument is where the recovery operations pass their journal clean-up; a
    // prompter change has none.
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
        checkSpeed(speed);
        PrompterScript script = PrompterScript::standard;
        // An unknown project is not refused here: the standard script is filled in and storeScript
        // then throws, so a bad speed or alignment is reported before a missing project.
        if (const auto* project = detail::projectRow(catalog, projectID))
            script = prompter(member(*project, "prompter")).value_or(PrompterScript::standard);
        script.text = text;
        script.speed = speed;
        // Applies to the stored size and so must come before the given one is taken. A stored 8
        // becomes 12 and a stored 200 stays 200, whereas a given 200 becomes 160.
        script.fontSize = std::max(script.fontSize, smallestFont);
        if (align)
            script.align = LibraryRules::prompterAlign(*align);
        if (font)
            script.font = LibraryRules::prompterFont(*font);
        if (color)
            script.color = LibraryRules::prompterColor(*color);
        if (fontSize)
            script.fontSize = std::clamp(*fontSize, smallestFont, largestFont);
        if (margin)
            script.margin = std::min(*margin, widestMargin);
        if (mirror)
            script.mirror = *mirror;
        if (paused)
            script.paused = *paused;
        storeScript(catalog, projectID, script);
    });
}

PrompterScript LibraryDesk::savePrompter(const PrompterScript& script, const PrompterAnchor& anchor, FileManager& fileManager)
{
    // Held from the read to the end of the write; otherwise a change made by another holder of the
    // lock in between would be overwritten.
    const LibraryLock lock(anchor.catalog.parent_path(), fileManager);
    auto toEdit = catalogToEdit(anchor.catalog, fileManager);
    if (!toEdit)
        throw LibraryError(damagedCatalog);
    nlohmann::json catalog = std::move(*toEdit);
    bringUpToDate(catalog);
    checkSpeed(script.speed);
    // Normalises a copy before the catalog is touched, so a refused alignment, font or colour
    // throws with the file unchanged. A font size of 0 becomes 12 and a margin of 300 becomes 240.
    PrompterScript stored = script;
    stored.align = LibraryRules::prompterAlign(script.align);
    stored.font = LibraryRules::prompterFont(script.font);
    stored.color = LibraryRules::prompterColor(script.color);
    stored.fontSize = std::clamp(script.fontSize, smallestFont, largestFont);
    stored.margin = std::min(script.margin, widestMargin);
    storeScript(catalog, anchor.projectID, stored);
    writeCatalog(catalog, anchor.catalog, fileManager);
    // Reads the script back from the changed catalog in memory, so the caller gets the normal
    // forms: a colour passed as "#FFF" returns as "#ffffff".
    const auto* project = detail::projectRow(catalog, anchor.projectID);
    return prompter(project ? member(*project, "prompter") : nullptr).value_or(stored);
}

LibraryView LibraryDesk::togglePrompter(const LegacyPaths& paths, FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [](nlohmann::json& catalog) { (void)LibraryRules::togglePrompter(catalog); });
}

} // namespace ostrel
