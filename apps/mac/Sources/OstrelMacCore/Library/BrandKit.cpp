/*
 * Turns a brand kit into its catalog row and back, and derives a copy whose id is still free.
 * brandJSON() and brand() have to agree on the keys: a field added to only one of them is lost
 * between a save and the next load. kitSlug() serves the copy alone, so an id read from a row is
 * kept as it stands.
 */
#include "Library/BrandKit.hpp"

#include "Library/LibraryRules.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

namespace ostrel {

const BrandKit BrandKit::ostrel = {
    .id = "ostrel",
    .name = "Ostrel",
    .primary = "#111111",
    .accent = "#F5C400",
    .background = "#FFFFFF",
    .text = "#111111",
    .openerTitle = "Ostrel",
    .endHeadline = "Thanks for watching",
    .endCTA = "Ostrel",
    .typeface = "Geist",
    .logoPath = "",
    .lowerThird = "",
};

nlohmann::json LibraryRules::brandJSON(const BrandKit& kit)
{
    return {
        {"id", kit.id},
        {"name", kit.name},
        {"primary", kit.primary},
        {"accent", kit.accent},
        {"background", kit.background},
        {"text", kit.text},
        {"opener_title", kit.openerTitle},
        {"end_headline", kit.endHeadline},
        {"end_cta", kit.endCTA},
        {"typeface", kit.typeface},
        {"logo_path", kit.logoPath},
        {"lower_third", kit.lowerThird},
    };
}

std::optional<BrandKit> LibraryDesk::brand(const nlohmann::json& row)
{
    auto id = LibraryRules::string(member(row, "id"));
    if (!id)
        return std::nullopt;
    const auto text = [&row](const char* key) { return LibraryRules::text(row, key); };
    // The typeface goes through string() and not text(), so that an absent one can be told from an
    // empty one and get its default.
    return BrandKit{
        .id = std::move(*id),
        .name = text("name"),
        .primary = text("primary"),
        .accent = text("accent"),
        .background = text("background"),
        .text = text("text"),
        .openerTitle = text("opener_title"),
        .endHeadline = text("end_headline"),
        .endCTA = text("end_cta"),
        .typeface = LibraryRules::string(member(row, "typeface")).value_or("Geist"),
        .logoPath = text("logo_path"),
        .lowerThird = text("lower_third"),
    };
}

// Letters a to z and digits survive; every run of anything else (accented letters included)
// becomes one hyphen, never a leading one.
static std::string kitSlug(std::string_view name)
{
    const std::string lower = lowercased(name);
    std::string slug;
    std::int32_t index = 0;
    const auto size = static_cast<std::int32_t>(lower.size());
    while (index < size) {
        UChar32 scalar = 0;
        // Steps over a whole code point, so an accented letter counts once and not once per byte;
        // malformed bytes give a negative scalar and fall to the hyphen branch. "Über Kit 2"
        // becomes "ber-kit-2", and "Kit!" keeps its last hyphen as "kit-".
        U8_NEXT(lower.data(), index, size, scalar);
        if ((scalar >= 'a' && scalar <= 'z') || (scalar >= '0' && scalar <= '9'))
            slug.push_back(static_cast<char>(scalar));
        else if (!slug.empty() && slug.back() != '-')
            slug.push_back('-');
    }
    return slug.empty() ? "kit" : slug;
}

BrandKit BrandKit::copiedKit(const BrandKit& kit, const std::set<std::string>& used)
{
    const std::string base = trimmed(kit.name);
    BrandKit copy = kit;
    copy.name = base.empty() ? "New kit" : base + " copy";
    const std::string slug = kitSlug(copy.name);
    copy.id = slug;
    // With "acme-copy" and "acme-copy-2" in use, a copy of "Acme" ends as "acme-copy-3". The name
    // stays "Acme copy" whatever number the id gets.
    for (std::uint64_t number = 2; used.contains(copy.id); ++number)
        copy.id = slug + "-" + std::to_string(number);
    return copy;
}

} // namespace ostrel
