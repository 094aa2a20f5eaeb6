/*
 * Keeps settings in a map under one mutex; values are copied in and out while it is held, so a
 * caller's copy is unaffected by later changes from other threads.
 */
#include "Platform/UserDefaults/FakeUserDefaults.hpp"

namespace ostrel {

std::optional<nlohmann::json> FakeUserDefaults::value(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

void FakeUserDefaults::setValue(std::string_view key, const nlohmann::json& value)
{
    std::lock_guard lock(m_mutex);
    m_values[std::string(key)] = value;
}

void FakeUserDefaults::removeValue(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    m_values.erase(std::string(key));
}

} // namespace ostrel
