/*
 * Edits the camera seats of the layouts on copies of the saved cast. An edit resolves the layout
 * with layoutKey, takes the normalised seat, changes its members and roles, and passes it to
 * stored, which normalises again and drops a seat without members. Camera ids are compared only
 * after StudioPresetEdit::deviceID has cleaned them, and an empty result counts as no camera. read
 * and object translate between casts and JSON.
 */
#include "Studio/CameraCast.hpp"

#include "Studio/StudioLayout.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

using CameraCast::Cast;

namespace {

bool isMember(const CameraSeat& seat, const std::string& id)
{
    return std::find(seat.members.begin(), seat.members.end(), id) != seat.members.end();
}

// A string, or a number as its decimal text.
std::optional<std::string> text(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    return std::nullopt;
}

// Empty when there is no other member, which is also how a seat says that it has no second camera.
std::string firstOtherThan(const CameraSeat& seat, const std::string& id)
{
    for (const auto& member : seat.members) {
        if (member != id)
            return member;
    }
    return {};
}

} // namespace

// Cleans the name before the lookup, for example "Side-By Side" to "side_by_side", and returns the
// catalog's own spelling, so that different spellings share one map key.
std::optional<std::string> CameraCast::layoutKey(std::string_view name)
{
    std::string key = lowercased(trimmed(name));
    std::replace(key.begin(), key.end(), ' ', '_');
    std::replace(key.begin(), key.end(), '-', '_');
    const auto layout = StudioLayout::fromCatalogName(key);
    if (!layout)
        return std::nullopt;
    return std::string(layout->catalogName());
}

// The order matters: members are cleaned first, then active is settled, and only then can second
// be compared with it.
CameraSeat CameraCast::normalize(const CameraSeat& seat)
{
    CameraSeat result;
    for (const auto& member : seat.members) {
        std::string id = StudioPresetEdit::deviceID(member);
        if (!id.empty() && !isMember(result, id))
            result.members.push_back(std::move(id));
    }
    result.active = StudioPresetEdit::deviceID(seat.active);
    // An active camera missing from the members goes to the front, while a missing second is
    // appended at the end.
    if (!result.active.empty() && !isMember(result, result.active))
        result.members.insert(result.members.begin(), result.active);
    if (result.active.empty() && !result.members.empty())
        result.active = result.members.front();
    result.second = StudioPresetEdit::deviceID(seat.second);
    // A second equal to active is cleared, not replaced: members {a, b} with no active and second
    // a become active a and no second.
    if (result.second == result.active)
        result.second.clear();
    if (!result.second.empty() && !isMember(result, result.second))
        result.members.push_back(result.second);
    return result;
}

Cast CameraCast::read(const nlohmann::json& value)
{
    Cast cast;
    if (!value.is_object())
        return cast;
    for (const auto& [name, entry] : value.items()) {
        const auto key = layoutKey(name);
        if (!key || !entry.is_object())
            continue;
        std::vector<std::string> members;
        if (const auto found = entry.find("members"); found != entry.end() && found->is_array()) {
            for (const auto& element : *found) {
                // Numbers are accepted as ids (42 becomes "42"); elements of other types are
                // dropped.
                if (auto id = text(element))
                    members.push_back(std::move(*id));
            }
        }
        std::string active;
        if (const auto found = entry.find("active"); found != entry.end())
            active = text(*found).value_or(std::string());
        // An absent "second" stays none, and the CameraSeat constructor then picks one. A present
        // but empty or unusable value becomes an empty string, which means no second.
        std::optional<std::string> second;
        if (const auto found = entry.find("second"); found != entry.end())
            second = text(*found).value_or(std::string());
        // If two names resolve to the same layout, the one visited later replaces the earlier.
        cast[*key] = normalize(CameraSeat(std::move(active), std::move(members), std::move(second)));
    }
    return cast;
}

nlohmann::json CameraCast::object(const Cast& cast)
{
    nlohmann::json result = nlohmann::json::object();
    for (const auto& [name, seat] : cast) {
        const auto key = layoutKey(name);
        if (!key)
            continue;
        const CameraSeat clean = normalize(seat);
        if (clean.members.empty())
            continue;
        // "second" is written even when empty; without the key, read would let the constructor
        // choose a second camera.
        result[*key] = {{"active", clean.active}, {"members", clean.members}, {"second", clean.second}};
    }
    return result;
}

// The key is used as given, so callers pass a result of layoutKey.
Cast CameraCast::stored(const CameraSeat& seat, const std::string& key, const Cast& saved)
{
    Cast cast = saved;
    CameraSeat clean = normalize(seat);
    if (clean.members.empty())
        cast.erase(key);
    else
        cast[key] = std::move(clean);
    return cast;
}

std::optional<Cast> CameraCast::merge(std::string_view layout, const CameraSeat& seat, const Cast& into)
{
    const auto key = layoutKey(layout);
    if (!key)
        return std::nullopt;
    return stored(seat, *key, into);
}

CameraSeat CameraCast::seat(std::string_view layout, const Cast& saved)
{
    const auto key = layoutKey(layout);
    if (!key)
        return {};
    const auto found = saved.find(*key);
    if (found == saved.end())
        return {};
    return normalize(found->second);
}

std::optional<Cast> CameraCast::setSecond(std::string_view id, std::string_view layout, const Cast& saved)
{
    const auto key = layoutKey(layout);
    if (!key)
        return std::nullopt;
    CameraSeat current = seat(layout, saved);
    if (current.members.empty())
        return saved;
    // An empty id is allowed here and clears the second camera; a usable id that is not yet a
    // member joins the members below.
    const std::string clean = StudioPresetEdit::deviceID(id);
    if (clean == current.active)
        return saved;
    if (!clean.empty() && !isMember(current, clean))
        current.members.push_back(clean);
    current.second = clean;
    return stored(current, *key, saved);
}

Cast CameraCast::toggle(std::string_view id, std::string_view layout, const Cast& saved)
{
    const auto key = layoutKey(layout);
    const std::string clean = StudioPresetEdit::deviceID(id);
    if (!key || clean.empty())
        return saved;
    CameraSeat current = seat(layout, saved);
    if (isMember(current, clean)) {
        // Active is repaired before second, because the new second must differ from the new
        // active. With members {a, b, c}, active a and second b, removing b makes c the second;
        // removing a makes b active and leaves no second.
        std::erase(current.members, clean);
        if (current.active == clean)
            current.active = current.members.empty() ? std::string() : current.members.front();
        if (current.second == clean)
            current.second = firstOtherThan(current, current.active);
        if (current.second == current.active)
            current.second.clear();
    } else {
        // An added camera takes the first vacant role, active before second; with both filled it
        // is just a member.
        current.members.push_back(clean);
        if (current.active.empty())
            current.active = clean;
        else if (current.second.empty())
            current.second = clean;
    }
    return stored(current, *key, saved);
}

std::pair<Cast, bool> CameraCast::activate(std::string_view id, std::string_view layout, const Cast& saved)
{
    const auto key = layoutKey(layout);
    const std::string clean = StudioPresetEdit::deviceID(id);
    CameraSeat current = seat(layout, saved);
    if (!key || clean.empty() || !isMember(current, clean))
        return {saved, false};
    // Activating the second camera swaps the two: active a and second b become active b and second
    // a.
    if (current.second == clean)
        current.second = current.active;
    current.active = clean;
    if (current.second == clean)
        current.second.clear();
    return {stored(current, *key, saved), true};
}

// Unlike activate, this adds a camera that is not yet a member. A layout without members is left
// unchanged, and none is returned only for an unknown layout.
std::optional<Cast> CameraCast::adoptProgram(std::string_view id, std::string_view layout, const Cast& saved)
{
    const auto key = layoutKey(layout);
    if (!key)
        return std::nullopt;
    const std::string clean = StudioPresetEdit::deviceID(id);
    CameraSeat current = seat(layout, saved);
    if (clean.empty() || current.members.empty())
        return saved;
    if (current.active == clean && isMember(current, clean))
        return saved;
    if (!isMember(current, clean))
        current.members.push_back(clean);
    // The camera leaves the second slot to become active, so the previous active camera takes its
    // place there.
    if (current.second == clean)
        current.second = current.active == clean ? std::string() : current.active;
    if (current.second == clean)
        current.second.clear();
    current.active = clean;
    return stored(current, *key, saved);
}

} // namespace ostrel
