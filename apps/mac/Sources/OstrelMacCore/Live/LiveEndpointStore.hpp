// Separating a typed server address from its secret, the legacy single endpoint in
// live-endpoint.json (its key in the keychain account "live-stream-key"), and the reachability
// test of a destination, which publishes nothing and sends no key.
//
// separate() and save() throw LiveEndpointError; load() and test() never throw. Stateless; any
// thread (test() blocks for up to about 5 s).
#pragma once

#include "Live/LiveSecretStore.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
class NetworkProbe;

namespace LiveEndpointStore {

struct Endpoint {
    std::string url;
    std::string key;
    bool operator==(const Endpoint&) const = default;
};

[[nodiscard]] Endpoint separate(std::string_view url, std::string_view key);
[[nodiscard]] std::string urlWithoutKey(std::string_view url, std::string_view key);
[[nodiscard]] Endpoint load(const std::filesystem::path& file, LiveSecretStore& secrets, const FileManager& fileManager);
void save(std::string_view url, std::string_view key, const std::filesystem::path& file, LiveSecretStore& secrets,
    FileManager& fileManager);

// One sentence for the user, always ending "Nothing was published."
[[nodiscard]] std::string test(std::string_view url, NetworkProbe& probe);

} // namespace LiveEndpointStore
} // namespace ostrel
