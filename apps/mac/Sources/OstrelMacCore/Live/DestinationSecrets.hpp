// Maps a destination id to its secrets in the keychain: "live-stream-key.<id>" (stream key or WHIP
// token), "live-oauth.<id>" and the one "youtube-api-key". Each call asks the factory for a fresh
// store. Failures are LiveEndpointError. The factory must be callable from any thread.
#pragma once

#include "Live/LiveSecretStore.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class Keychain;

class DestinationSecrets {
public:
    using Factory = std::function<std::unique_ptr<LiveSecretStore>(const std::string& account)>;

    explicit DestinationSecrets(Factory factory);
    // Keychain items under the studio's service.
    [[nodiscard]] static DestinationSecrets keychain(Keychain& keychain);

    [[nodiscard]] std::string load(const std::string& id) const;
    void save(const std::string& id, std::string_view key) const;
    [[nodiscard]] std::string loadOAuth(const std::string& id) const;
    [[nodiscard]] std::string loadYouTubeAPIKey() const;
    // Stores (or, for "", removes) the key; whether it differs from what was stored.
    bool saveYouTubeAPIKey(std::string_view key) const;
    // The stream key, then the OAuth token; stops at the first failure.
    void clear(const std::string& id) const;

    struct MigrationResult {
        std::optional<std::string> migratedID;
        std::string message;
        bool operator==(const MigrationResult&) const = default;
    };
    // Moves the legacy single endpoint's key into a destination; never throws.
    [[nodiscard]] static MigrationResult migrateLegacy(const std::filesystem::path& presetsFile,
        const std::filesystem::path& endpointFile, LiveSecretStore& legacy, const DestinationSecrets& secrets);

    [[nodiscard]] std::unique_ptr<LiveSecretStore> store(const std::string& account) const { return m_factory(account); }

private:
    Factory m_factory;
};

} // namespace ostrel
