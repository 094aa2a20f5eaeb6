/*
 * Digs the display ids out of the catalog's JSON; the text form parses and hands over to the
 * parsed form, and a step that finds the wrong shape ends in no list.
 */
#include "Capture/DisplayAllowList.hpp"

#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {

std::optional<std::vector<std::uint32_t>> DisplayAllowList::ids(const std::optional<std::string>& catalogText)
{
    if (!catalogText)
        return std::nullopt;
    // Parsed as every stored file is, so a catalog too large to parse stays unparsed here too.
    const JSONFile file = JSONFile::parse(*catalogText);
    if (!file.isValue())
        return std::nullopt;
    return ids(file.value);
}

std::optional<std::vector<std::uint32_t>> DisplayAllowList::ids(const nlohmann::json& catalog)
{
    if (!catalog.is_object())
        return std::nullopt;
    const auto settings = catalog.find("settings");
    if (settings == catalog.end() || !settings->is_object())
        return std::nullopt;
    const auto displays = settings->find("displays");
    if (displays == settings->end() || !displays->is_array())
        return std::nullopt;
    std::vector<std::uint32_t> found;
    for (const nlohmann::json& element : *displays) {
        if (!element.is_number())
            continue;
        const double value = element.get<double>();
        // The negated comparison also turns away NaN. The upper bound must be checked before the
        // cast, because converting a double outside the target's range is undefined. So 0.5 and -3
        // are skipped, while 2.7 becomes 2.
        if (!(value >= 1) || value > std::numeric_limits<std::uint32_t>::max())
            continue;
        found.push_back(static_cast<std::uint32_t>(value));
    }
    // Callers get no list in place of an empty one, so a list that is present has at least one id.
    if (found.empty())
        return std::nullopt;
    return found;
}

} // namespace ostrel
