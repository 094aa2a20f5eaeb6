/*
 * Stores the desktop's restore tokens as one JSON object under a single settings key, one entry
 * per source. Reading goes through stored() and choiceOf(), which pass over what they cannot read
 * instead of failing. A change edits a copy of the whole object and writes it back in one call.
 * Entries are matched by a name built from the size and place of the share, which is how a source
 * shared again finds its earlier id.
 */
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

#include "Platform/UserDefaults/UserDefaults.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ostrel {

namespace {

using Kind = ScreenContentFilter::Kind;

const char* prefix(Kind kind)
{
    return kind == Kind::window ? "window:" : "display:";
}

std::string keyOf(Kind kind, std::uint32_t id)
{
    return prefix(kind) + std::to_string(id);
}

// The kind and id a stored key names; none for a key of another shape.
std::optional<std::pair<Kind, std::uint32_t>> parseKey(const std::string& key)
{
    for (const Kind kind : {Kind::display, Kind::window}) {
        const std::string_view start = prefix(kind);
        // At least one character must follow the prefix, so a bare "window:" is no key.
        if (key.size() <= start.size() || key.compare(0, start.size(), start) != 0)
            continue;
        std::uint32_t id = 0;
        const char* end = key.data() + key.size();
        const auto parsed = std::from_chars(key.data() + start.size(), end, id);
        // The id must fill the rest of the key and fit 32 bits: "display:12" gives 12, while
        // "display:12a" and "display:4294967296" give none.
        if (parsed.ec != std::errc() || parsed.ptr != end)
            return std::nullopt;
        return std::pair {kind, id};
    }
    return std::nullopt;
}

std::optional<std::int32_t> number(const nlohmann::json& value, const char* field)
{
    const auto found = value.find(field);
    if (found == value.end() || !found->is_number_integer())
        return std::nullopt;
    // Read at 64 bits so that a value such as 3000000000 meets the range check before it is
    // narrowed.
    const auto read = found->get<std::int64_t>();
    if (read < std::numeric_limits<std::int32_t>::min() || read > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(read);
}

std::optional<ScreenCastChoice> choiceOf(const std::string& key, const nlohmann::json& value)
{
    const auto source = parseKey(key);
    // An entry under a chooser's id is ignored even if the settings hold one.
    if (!source || source->second == ScreenCastChoices::chooserID(source->first))
        return std::nullopt;
    ScreenCastChoice choice;
    choice.kind = source->first;
    choice.id = source->second;
    if (value.is_string()) {
        // A bare token leaves `used` at 0, which keep() takes as a sign that the name is not known
        // yet.
        choice.token = value.get<std::string>();
    } else if (value.is_object()) {
        const auto token = value.find("token");
        if (token == value.end() || !token->is_string())
            return std::nullopt;
        choice.token = token->get<std::string>();
        if (const auto name = value.find("name"); name != value.end() && name->is_string())
            choice.name = name->get<std::string>();
        choice.x = number(value, "x");
        choice.y = number(value, "y");
        choice.width = number(value, "width");
        choice.height = number(value, "height");
        if (const auto used = value.find("used"); used != value.end() && used->is_number_integer())
            choice.used = used->get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (choice.token.empty())
        return std::nullopt;
    if (choice.name.empty())
        choice.name = choice.kind == Kind::window ? "Window shared earlier" : "Display shared earlier";
    return choice;
}

nlohmann::json stored(const UserDefaults& settings)
{
    nlohmann::json tokens = settings.value(ScreenCastChoices::settingsKey).value_or(nlohmann::json::object());
    // Anything but an object counts as empty, because the key lookups and erasures below need an
    // object; the next keep() then replaces it.
    return tokens.is_object() ? tokens : nlohmann::json::object();
}

// A stable id for a choice of this name: the same thing shared again, after its token was dropped,
// keeps its custom name and pin. Never a chooser's id, never 0.
std::uint32_t idForName(Kind kind, const std::string& name, const nlohmann::json& tokens)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : keyOf(kind, 0) + name) {
        // The cast keeps the hash the same whether char is signed or not, which matters for the
        // multiplication sign in a name, whose bytes lie above 0x7F.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    // Clearing the top bit keeps the id below both chooser ids, and setting the lowest bit keeps
    // it from being 0.
    std::uint32_t id = (hash & 0x7FFFFFFFu) | 1u;
    // A taken id moves on to the next free one, going from 0x7FFFFFFF back to 1 and so past 0.
    // Entries that cannot be read still hold their id.
    while (tokens.contains(keyOf(kind, id)))
        id = id == 0x7FFFFFFFu ? 1u : id + 1;
    return id;
}

} // namespace

std::uint32_t ScreenCastChoices::chooserID(Kind kind)
{
    return kind == Kind::window ? chooserWindowID : chooserDisplayID;
}

std::uint32_t ScreenCastChoices::sourceID(const ScreenContentFilter& filter)
{
    return filter.kind == Kind::window ? filter.windowID : filter.displayID;
}

std::vector<ScreenCastChoice> ScreenCastChoices::load(const UserDefaults& settings)
{
    std::vector<ScreenCastChoice> choices;
    const nlohmann::json tokens = stored(settings);
    for (const auto& [key, value] : tokens.items()) {
        if (std::optional<ScreenCastChoice> choice = choiceOf(key, value))
            choices.push_back(std::move(*choice));
    }
    // Entries with equal `used`, such as bare tokens at 0, keep the order the object lists them
    // in.
    std::stable_sort(choices.begin(), choices.end(),
        [](const ScreenCastChoice& a, const ScreenCastChoice& b) { return a.used > b.used; });
    return choices;
}

std::optional<ScreenCastChoice> ScreenCastChoices::find(const UserDefaults& settings, Kind kind, std::uint32_t id)
{
    const nlohmann::json tokens = stored(settings);
    const std::string key = keyOf(kind, id);
    const auto found = tokens.find(key);
    if (found == tokens.end())
        return std::nullopt;
    return choiceOf(key, *found);
}

std::uint32_t ScreenCastChoices::keep(UserDefaults& settings, Kind kind, std::uint32_t askedID,
    const ScreenCastShared& shared, const std::string& token)
{
    nlohmann::json tokens = stored(settings);
    const std::string named = name(kind, shared);
    std::int64_t used = 0;
    // The new entry must rank above every readable one: with 4 and 7 stored, it gets 8.
    for (const ScreenCastChoice& choice : load(settings))
        used = std::max(used, choice.used);

    std::optional<std::uint32_t> id;
    const std::string askedKey = keyOf(kind, askedID);
    // The asked entry keeps its id only if the share has the same name or the entry was never
    // named. Otherwise, or if it cannot be read, it is dropped from the copy and the search by
    // name follows. A chooser's id normally has no entry and goes straight to that search.
    if (const auto asked = tokens.find(askedKey); asked != tokens.end()) {
        const std::optional<ScreenCastChoice> choice = choiceOf(askedKey, *asked);
        // A token kept by an older version told nothing of its source: the share names it now.
        if (choice && (choice->name == named || choice->used == 0))
            id = askedID;
        else
            tokens.erase(askedKey);
    }
    if (!id) {
        for (const auto& [key, value] : tokens.items()) {
            const std::optional<ScreenCastChoice> choice = choiceOf(key, value);
            if (choice && choice->kind == kind && choice->name == named)
                id = choice->id;
        }
    }
    if (!id)
        id = idForName(kind, named, tokens);

    // Built afresh rather than merged, so a place or size the desktop no longer tells does not
    // linger from the earlier share.
    nlohmann::json value = {{"token", token}, {"name", named}, {"used", used + 1}};
    if (shared.x)
        value["x"] = *shared.x;
    if (shared.y)
        value["y"] = *shared.y;
    if (shared.width)
        value["width"] = *shared.width;
    if (shared.height)
        value["height"] = *shared.height;
    tokens[keyOf(kind, *id)] = std::move(value);
    settings.setValue(settingsKey, tokens);
    return *id;
}

void ScreenCastChoices::forget(UserDefaults& settings, Kind kind, std::uint32_t id)
{
    nlohmann::json tokens = stored(settings);
    // Settings are written only when there was an entry to remove.
    if (tokens.erase(keyOf(kind, id)) != 0)
        settings.setValue(settingsKey, tokens);
}

// keep() compares this text with stored names, so a change of wording would stop earlier choices
// from matching and give their sources new entries.
std::string ScreenCastChoices::name(Kind kind, const ScreenCastShared& shared)
{
    std::string text = kind == Kind::window ? "Window" : "Display";
    // Without both sizes the place is left out too, so all such shares of one kind have the same
    // name.
    if (!shared.width || !shared.height)
        return text + " shared on the desktop";
    // A 1920 by 1080 display at 1920, 0 becomes "Display 1920 × 1080 at 1920, 0"; at 0, 0 it reads
    // the same as one whose place is unknown. A window's name never tells its place.
    text += " " + std::to_string(*shared.width) + " \u00d7 " + std::to_string(*shared.height);
    // Two monitors of one size differ by their place.
    if (kind == Kind::display && shared.x && shared.y && (*shared.x != 0 || *shared.y != 0))
        text += " at " + std::to_string(*shared.x) + ", " + std::to_string(*shared.y);
    return text;
}

} // namespace ostrel
