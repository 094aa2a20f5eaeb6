// A brand kit: the colours, texts, typeface, logo and lower third a person keeps for branding
// recordings. Kits live in the studio catalog's list "kits" as rows of twelve texts; this file
// holds the record, the built-in kit, the copy of a kit and the conversions between record and row.
//
// Pure; nothing throws. Any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <set>
#include <string>

namespace ostrel {

struct BrandKit {
    std::string id;
    std::string name;
    std::string primary;
    std::string accent;
    std::string background;
    std::string text;
    std::string openerTitle;
    std::string endHeadline;
    std::string endCTA;
    std::string typeface;
    std::string logoPath;
    std::string lowerThird;

    // The kit every new catalog holds.
    static const BrandKit ostrel;

    // The duplicate of a kit: named after the trimmed name with " copy" ("New kit" for a blank
    // name), its id the slug of that name made unique against `used` with "-2", "-3", ...; every
    // other field copied unchanged.
    [[nodiscard]] static BrandKit copiedKit(const BrandKit& kit, const std::set<std::string>& used);

    bool operator==(const BrandKit&) const = default;
};

namespace LibraryRules {
// The catalog row of a kit: the twelve keys, each field's text unchanged.
[[nodiscard]] nlohmann::json brandJSON(const BrandKit& kit);
} // namespace LibraryRules

namespace LibraryDesk {
// The kit of a catalog row; none when the row has no readable "id" (an empty id is accepted).
// Absent texts read as empty, an absent typeface as "Geist".
[[nodiscard]] std::optional<BrandKit> brand(const nlohmann::json& row);
} // namespace LibraryDesk

} // namespace ostrel
