#include "Studio/CameraCast.hpp"

#include "Studio/StudioLayout.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

namespace {

bool isMember(const CameraSeat& seat, const std::string& id)
{
    return std::find(seat.members.begin(), seat.members.end(), id) != seat.members.end();
}

} // namespace

std::optional<std::string> CameraCast::layoutKey(std::string_view layout)
{
    std::string key = lowercased(trimmed(layout));
    std::replace(key.begin(), key.end(), ' ', '_');
    std::replace(key.begin(), key.end(), '-', '_');
    const auto found = StudioLayout::fromCatalogName(key);
    if (!found)
        return std::nullopt;
    return std::string(found->catalogName());
}

CameraSeat CameraCast::normalised(const CameraSeat& seat)
{
    CameraSeat result;
    for (const std::string& member : seat.members) {
        std::string id = StudioPresetEdit::deviceID(member);
        if (!id.empty() && !isMember(result, id))
            result.members.push_back(std::move(id));
    }
    result.active = StudioPresetEdit::deviceID(seat.active);
    if (result.active.empty()) {
        result.active = result.members.empty() ? std::string() : result.members.front();
    } else if (!isMember(result, result.active)) {
        result.members.insert(result.members.begin(), result.active);
    }
    result.second = StudioPresetEdit::deviceID(seat.second);
    if (result.second == result.active)
        result.second.clear();
    if (!result.second.empty() && !isMember(result, result.second))
        result.members.push_back(result.second);
    return result;
}

CameraSeat CameraCast::seat(std::string_view layout, const CameraCasts& saved)
{
    const auto key = layoutKey(layout);
    if (!key)
        return {};
    const auto found = saved.find(*key);
    return found == saved.end() ? CameraSeat {} : normalised(found->second);
}

CameraCasts CameraCast::stored(const CameraSeat& seat, const std::string& key, const CameraCasts& saved)
{
    CameraCasts result = saved;
    CameraSeat clean = normalised(seat);
    if (clean.members.empty())
        result.erase(key);
    else
        result[key] = std::move(clean);
    return result;
}

std::optional<CameraCasts> CameraCast::setSecond(std::string_view id, std::string_view layout, const CameraCasts& saved)
{
    const auto key = layoutKey(layout);
    if (!key)
        return std::nullopt;
    CameraSeat current = seat(layout, saved);
    const std::string cleaned = StudioPresetEdit::deviceID(id);
    if (current.members.empty() || cleaned == current.active)
        return saved;
    current.second = cleaned;
    if (!cleaned.empty() && !isMember(current, cleaned))
        current.members.push_back(cleaned);
    return stored(current, *key, saved);
}

CameraCasts CameraCast::toggle(std::string_view id, std::string_view layout, const CameraCasts& saved)
{
    const auto key = layoutKey(layout);
    const std::string cleaned = StudioPresetEdit::deviceID(id);
    if (!key || cleaned.empty())
        return saved;
    CameraSeat current = seat(layout, saved);
    if (isMember(current, cleaned)) {
        current.members.erase(std::remove(current.members.begin(), current.members.end(), cleaned), current.members.end());
        if (current.active == cleaned)
            current.active = current.members.empty() ? std::string() : current.members.front();
        if (current.second == cleaned || current.second == current.active) {
            current.second.clear();
            for (const std::string& member : current.members) {
                if (member != current.active) {
                    current.second = member;
                    break;
                }
            }
        }
    } else {
        current.members.push_back(cleaned);
        if (current.active.empty())
            current.active = cleaned;
        else if (current.second.empty())
            current.second = cleaned;
    }
    return stored(current, *key, saved);
}

std::pair<CameraCasts, bool> CameraCast::activate(std::string_view id, std::string_view layout, const CameraCasts& saved)
{
    const auto key = layoutKey(layout);
    const std::string cleaned = StudioPresetEdit::deviceID(id);
    if (!key || cleaned.empty())
        return {saved, false};
    CameraSeat current = seat(layout, saved);
    if (!isMember(current, cleaned))
        return {saved, false};
    const std::string former = current.active;
    current.active = cleaned;
    if (current.second == cleaned)
        current.second = former == cleaned ? std::string() : former;
    if (current.second == current.active)
        current.second.clear();
    return {stored(current, *key, saved), true};
}

std::optional<CameraCasts> CameraCast::adoptProgram(std::string_view id, std::string_view layout, const CameraCasts& saved)
{
    const auto key = layoutKey(layout);
    if (!key)
        return std::nullopt;
    const std::string cleaned = StudioPresetEdit::deviceID(id);
    CameraSeat current = seat(layout, saved);
    if (cleaned.empty() || current.members.empty() || (current.active == cleaned && isMember(current, cleaned)))
        return saved;
    if (!isMember(current, cleaned))
        current.members.push_back(cleaned);
    const std::string former = current.active;
    current.active = cleaned;
    if (current.second == cleaned)
        current.second = former;
    if (current.second == current.active)
        current.second.clear();
    return stored(current, *key, saved);
}

CameraCasts CameraCast::read(const nlohmann::json* value)
{
    CameraCasts casts;
    if (!value || !value->is_object())
        return casts;
    for (const auto& [name, entry] : value->items()) {
        const auto key = layoutKey(name);
        if (!key || !entry.is_object())
            continue;
        const auto active = entry.find("active");
        const auto members = entry.find("members");
        const auto second = entry.find("second");
        if (active == entry.end() || !active->is_string() || members == entry.end() || !members->is_array()
            || second == entry.end() || !second->is_string())
            continue;
        CameraSeat seat {active->get<std::string>(), {}, second->get<std::string>()};
        for (const nlohmann::json& member : *members) {
            if (member.is_string())
                seat.members.push_back(member.get<std::string>());
        }
        CameraSeat clean = normalised(seat);
        if (!clean.members.empty())
            casts[*key] = std::move(clean);
    }
    return casts;
}

nlohmann::json CameraCast::object(const CameraCasts& casts)
{
    nlohmann::json result = nlohmann::json::object();
    for (const auto& [key, seat] : casts) {
        const CameraSeat clean = normalised(seat);
        if (clean.members.empty())
            continue;
        result[key] = {{"active", clean.active}, {"members", clean.members}, {"second", clean.second}};
    }
    return result;
}

} // namespace ostrel
