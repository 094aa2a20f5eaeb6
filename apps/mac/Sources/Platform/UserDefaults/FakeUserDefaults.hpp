// In-memory user settings for tests.
#pragma once

#include "Platform/UserDefaults/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace ostrel {

class FakeUserDefaults final : public UserDefaults {
public:
    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, const nlohmann::json& value) override;
    void removeValue(std::string_view key) override;

private:
    // Mutable because the const value() has to lock it too.
    mutable std::mutex m_mutex;
    // The transparent std::less<> lets find() compare a string_view with the stored keys without
    // building a std::string first.
    std::map<std::string, nlohmann::json, std::less<>> m_values;
};

} // namespace ostrel
