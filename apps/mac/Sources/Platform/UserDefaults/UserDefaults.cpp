/*
 * Converts whatever value() returns by its JSON type, so the typed reads work alike over every
 * store. A stored null, string, array or object gives the fallback.
 */
#include "Platform/UserDefaults/UserDefaults.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

UserDefaults::~UserDefaults() = default;

bool UserDefaults::boolValue(std::string_view key, bool fallback) const
{
    const auto stored = value(key);
    if (!stored)
        return fallback;
    if (stored->is_boolean())
        return stored->get<bool>();
    if (stored->is_number())
        return stored->get<double>() != 0;
    return fallback;
}

long long UserDefaults::integerValue(std::string_view key, long long fallback) const
{
    const auto stored = value(key);
    if (!stored)
        return fallback;
    if (stored->is_boolean())
        return stored->get<bool>() ? 1 : 0;
    if (stored->is_number_integer())
        return stored->get<long long>();
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (stored->is_number_float())
        return static_cast<long long>(stored->get<double>());
    return fallback;
}

} // namespace ostrel
