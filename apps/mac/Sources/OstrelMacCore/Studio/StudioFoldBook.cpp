/*
 * Reads and writes the fold state as a map from section id to open or shut, with JSON text between
 * the map and the user defaults. Changes are made on copies, so nothing is stored until save is
 * called.
 */
#include "Studio/StudioFoldBook.hpp"

#include "Platform/UserDefaults/UserDefaults.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

bool StudioFolds::isOpen(StudioFold fold, const StudioFoldMap& stored)
{
    const auto found = stored.find(std::string(id(fold)));
    return found == stored.end() ? startsOpen(fold) : found->second;
}

StudioFoldMap StudioFolds::set(StudioFold fold, bool open, const StudioFoldMap& stored)
{
    StudioFoldMap changed = stored;
    changed[std::string(id(fold))] = open;
    return changed;
}

StudioFoldMap StudioFolds::read(const std::optional<std::string>& data)
{
    StudioFoldMap stored;
    if (!data || data->empty())
        return stored;
    // With exceptions turned off, malformed text yields a discarded value, which then fails the
    // object test.
    const nlohmann::json object = nlohmann::json::parse(*data, nullptr, false);
    if (!object.is_object())
        return stored;
    // Looping over the known sections drops foreign keys, so they are also gone after the next
    // save of this map.
    for (const StudioFold fold : allCases) {
        const auto found = object.find(id(fold));
        if (found != object.end() && found->is_boolean())
            stored[std::string(id(fold))] = found->get<bool>();
    }
    return stored;
}

std::string StudioFolds::data(const StudioFoldMap& stored)
{
    try {
        // dump throws when a key is not valid UTF-8.
        return nlohmann::json(stored).dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

StudioFoldMap StudioFolds::load(const UserDefaults& defaults)
{
    const auto value = defaults.value(storageKey);
    if (!value || !value->is_string())
        return {};
    return read(value->get<std::string>());
}

void StudioFolds::save(const StudioFoldMap& stored, UserDefaults& defaults)
{
    defaults.setValue(storageKey, data(stored));
}

} // namespace ostrel
