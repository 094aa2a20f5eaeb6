/*
 * Reads a stored prompter object field by field, so an unreadable value costs that one field and
 * not the whole script. A missing value or a non-object gives none, which lets callers tell a
 * project without a script from one that has it.
 */
#include "Library/PrompterScript.hpp"

#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRules.hpp"

#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

const PrompterScript PrompterScript::standard = {};

std::optional<PrompterScript> LibraryDesk::prompter(const nlohmann::json* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const auto& row = *value;
    const auto textOr = [&row](const char* key, const std::string& fallback) {
        return LibraryRules::string(member(row, key)).value_or(fallback);
    };
    const auto numberOr = [&row](const char* key, std::uint64_t fallback) {
        return LibraryRules::uint(member(row, key)).value_or(fallback);
    };
    const auto& standard = PrompterScript::standard;
    // An object that holds just "speed": 200 comes back with speed 200, font size 48 and margin
    // 24, because each fallback is taken on its own.
    return PrompterScript{
        .text = textOr("text", standard.text),
        .speed = numberOr("speed", standard.speed),
        .fontSize = numberOr("font_size", standard.fontSize),
        .mirror = flag(member(row, "mirror")),
        .paused = flag(member(row, "paused")),
        .align = textOr("align", standard.align),
        .font = textOr("font", standard.font),
        .color = textOr("color", standard.color),
        .margin = numberOr("margin", standard.margin),
    };
}

} // namespace ostrel
