/*
 * Builds account names from destination ids and passes each load, save or clear to a store made
 * for that account. The migration uses the same stores together with the presets file: it finds or
 * creates the destination for the old endpoint, stores its key and clears the legacy one last.
 */
#include "Live/DestinationSecrets.hpp"

#include "Live/LiveEndpointStore.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Support/URLParts.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

namespace ostrel {

DestinationSecrets::DestinationSecrets(Factory factory) : m_factory(std::move(factory)) {}

// The factory captures the keychain by reference, so the keychain must outlive this object and its
// copies.
DestinationSecrets DestinationSecrets::keychain(Keychain& keychain)
{
    return DestinationSecrets([&keychain](const std::string& account) -> std::unique_ptr<LiveSecretStore> {
        return std::make_unique<KeychainLiveSecret>(keychain, account);
    });
}

std::string DestinationSecrets::load(const std::string& id) const
{
    return store("live-stream-key." + id)->load();
}

void DestinationSecrets::save(const std::string& id, std::string_view key) const
{
    store("live-stream-key." + id)->save(key);
}

std::string DestinationSecrets::loadOAuth(const std::string& id) const
{
    return store("live-oauth." + id)->load();
}

std::string DestinationSecrets::loadYouTubeAPIKey() const
{
    return store("youtube-api-key")->load();
}

bool DestinationSecrets::saveYouTubeAPIKey(std::string_view key) const
{
    // Compared before anything is written; afterwards the old value would be gone.
    const bool changed = store("youtube-api-key")->load() != key;
    auto target = store("youtube-api-key");
    if (key.empty())
        target->clear();
    else
        target->save(key);
    return changed;
}

void DestinationSecrets::clear(const std::string& id) const
{
    store("live-stream-key." + id)->clear();
    store("live-oauth." + id)->clear();
}

DestinationSecrets::MigrationResult DestinationSecrets::migrateLegacy(const std::filesystem::path& presetsFile,
    const std::filesystem::path& endpointFile, LiveSecretStore& legacy, const DestinationSecrets& secrets)
{
    // The key is compared and stored trimmed: the stores trim what they save, so an untrimmed
    // legacy key would never read back equal and the migration could never finish.
    const std::string legacyKey = trimmed(legacy.load());
    // Without a legacy key there is nothing to move: the result has no id and no message.
    if (legacyKey.empty())
        return {};
    try {
        // The endpoint is loaded with a throwaway in-memory store, so this call is not handed the
        // legacy store.
        MemoryLiveSecret none;
        const auto endpoint = LiveEndpointStore::load(endpointFile, none, FileManager::standard());
        // The key is split off first, so that the address looked up and saved below does not carry
        // it.
        const std::string address = LiveEndpointStore::separate(endpoint.url, legacyKey).url;
        const auto parts = URLParts::parse(address);
        if (!parts || !parts->host || parts->host->empty())
            throw LiveEndpointError("no host");
        const auto list = StreamPresetEdit::load(presetsFile);
        std::optional<StreamPresetRecord> target;
        for (const auto& record : list)
            if (record.url == address) {
                target = record;
                break;
            }
        if (!target) {
            std::string name = *parts->host;
            // The new record is found again by its name below, so the name must not match an
            // existing one. If "Example.com" is taken, the host "example.com" becomes "example.com
            // (migrated)".
            const std::string lowerHost = StreamPresetEdit::asciiLower(name);
            for (const auto& record : list)
                if (StreamPresetEdit::asciiLower(record.name) == lowerHost) {
                    name += " (migrated)";
                    break;
                }
            const StreamPlatform platform = StreamPlatforms::infer(address);
            // Checked before the first write to the presets file, so a bad address adds no
            // destination.
            if (!URLParts::hasHost(StreamPresetEdit::cleanAddress(address)))
                throw LiveEndpointError("no host");
            const auto saved = StreamPresetEdit::save(presetsFile, name, address);
            for (const auto& record : saved)
                if (StreamPresetEdit::asciiEqual(record.name, name)) {
                    // The new record is saved with name and address only; this sets the platform
                    // inferred from the address.
                    target = StreamPresetEdit::update(presetsFile, record.id, record.name, record.url, platform, std::nullopt);
                    break;
                }
            if (!target)
                throw LiveEndpointError("not saved");
        }
        secrets.store("live-stream-key." + target->id)->save(legacyKey);
        // Reading back proves that the key arrived. The legacy copy is cleared only after this and
        // after enabling the destination, so a failure in either leaves the key where it was.
        if (secrets.store("live-stream-key." + target->id)->load() != legacyKey)
            throw LiveEndpointError("read back differs");
        StreamPresetEdit::setEnabled(presetsFile, target->id, true);
        legacy.clear();
        return {target->id, ""};
    } catch (...) {
        // A destination saved before the failure stays in the presets file.
        return {std::nullopt, "The stream key migration could not finish. The legacy key was kept."};
    }
}

} // namespace ostrel
