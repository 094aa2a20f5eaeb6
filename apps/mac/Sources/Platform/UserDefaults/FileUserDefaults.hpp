// User settings kept in one JSON object file, owner-only (it holds the desktop's screen-cast restore
// tokens), written atomically on every change. A damaged file is never overwritten: its values
// read as unset and changes live in memory until the studio quits.
#pragma once

#include "Platform/UserDefaults/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>

namespace ostrel {

class FileManager;

class FileUserDefaults final : public UserDefaults {
public:
    FileUserDefaults(std::filesystem::path file, FileManager& fileManager);

    // $XDG_CONFIG_HOME/ostrel/user-defaults.json, or ~/.config/ostrel/user-defaults.json.
    [[nodiscard]] static std::filesystem::path defaultFile();

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, const nlohmann::json& value) override;
    void removeValue(std::string_view key) override;

private:
    void reloadLocked() const;
    void saveLocked();

    std::filesystem::path m_file;
    FileManager& m_fileManager;
    mutable std::mutex m_mutex;
    mutable nlohmann::json m_values = nlohmann::json::object();
    mutable bool m_damaged = false;
};

} // namespace ostrel
