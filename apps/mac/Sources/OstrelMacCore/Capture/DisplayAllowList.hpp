// The displays the smart layout may follow, as the studio catalog's "settings"."displays" holds
// them. Pure; never fails (anything unreadable is no list); any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::DisplayAllowList {

// The positive whole ids of the list, in order, repeats kept; none when there are none.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> ids(const std::optional<std::string>& catalogText);
// As above, of a catalog already parsed.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> ids(const nlohmann::json& catalog);

} // namespace ostrel::DisplayAllowList
