#include "Library/BrandKit.hpp"

#include "Library/LibraryRules.hpp"

#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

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

} // namespace ostrel
