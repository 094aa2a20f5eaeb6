/*
 * Finds a catalog row by the text of one key and hands out lists for change in place. One scan
 * serves the const and the mutable lookup, and the pointers lead into the catalog itself.
 */
#include "Library/LibraryRowsDetail.hpp"

#include "Library/LibraryRules.hpp"
#include "Support/JSONFile.hpp"

namespace ostrel {

const nlohmann::json* detail::firstRow(const nlohmann::json& catalog, std::string_view list, std::string_view key,
    std::string_view value)
{
    const auto* rows = member(catalog, list);
    if (!rows || !rows->is_array())
        return nullptr;
    for (const auto& row : *rows) {
        if (!row.is_object())
            continue;
        const auto text = LibraryRules::string(member(row, key));
        if (text && *text == value)
            return &row;
    }
    return nullptr;
}

nlohmann::json* detail::firstRow(nlohmann::json& catalog, std::string_view list, std::string_view key,
    std::string_view value)
{
    // Casting const away is sound because this overload was given a mutable catalog.
    return const_cast<nlohmann::json*>(firstRow(static_cast<const nlohmann::json&>(catalog), list, key, value));
}

nlohmann::json& detail::listAt(nlohmann::json& catalog, std::string_view list)
{
    // A missing key is inserted as null here, then becomes a list below.
    auto& value = catalog[std::string(list)];
    if (!value.is_array())
        value = nlohmann::json::array();
    return value;
}

} // namespace ostrel
