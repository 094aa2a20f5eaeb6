// Row lookups shared by the catalog rules of folders, filing, tags, trash, recovery, brand kits,
// prompter scripts and recording tracks. Ids, names and paths are compared as exact texts read
// with LibraryRules::string; elements that are not objects never match.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace ostrel::detail {

// The first object of catalog[list] whose `key` text equals `value`; nullptr when none.
[[nodiscard]] const nlohmann::json* firstRow(const nlohmann::json& catalog, std::string_view list,
    std::string_view key, std::string_view value);
[[nodiscard]] nlohmann::json* firstRow(nlohmann::json& catalog, std::string_view list, std::string_view key,
    std::string_view value);

// catalog[list] as a list to append to or change in place; a missing or non-list value becomes an
// empty list.
[[nodiscard]] nlohmann::json& listAt(nlohmann::json& catalog, std::string_view list);

[[nodiscard]] inline const nlohmann::json* takeRow(const nlohmann::json& catalog, std::string_view path)
{
    return firstRow(catalog, "rows", "path", path);
}

[[nodiscard]] inline const nlohmann::json* projectRow(const nlohmann::json& catalog, std::string_view id)
{
    return firstRow(catalog, "projects", "id", id);
}

} // namespace ostrel::detail
