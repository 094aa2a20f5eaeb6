// Stored user settings: the handful of keys the studio keeps outside its own files
// ("ostrel.studio.folds", "ostrel.editor.skipCuts", "ostrel.live.maxRetries", ...).
//
// On Linux they are one JSON object in $XDG_CONFIG_HOME/ostrel/user-defaults.json
// (FileUserDefaults); tests use FakeUserDefaults. Any thread may call; a value written is seen by
// the next read at once.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace ostrel {

class UserDefaults {
public:
    virtual ~UserDefaults();

    // None when the key was never set.
    [[nodiscard]] virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, const nlohmann::json& value) = 0;
    virtual void removeValue(std::string_view key) = 0;

    // Typed reads as the platform's store answers them: a key that is missing or holds another
    // type gives the fallback. Numbers read as Booleans (non-zero is true), and Booleans as 0 or 1.
    [[nodiscard]] bool boolValue(std::string_view key, bool fallback = false) const;
    [[nodiscard]] long long integerValue(std::string_view key, long long fallback = 0) const;

    // The process-wide store of the signed-in user.
    static UserDefaults& standard();
};

} // namespace ostrel
