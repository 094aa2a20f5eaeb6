// The saved live destinations in stream-presets.json: every operation reads the whole file under
// its lock file, validates it, applies one change and writes the whole file back (0600, pretty,
// sorted keys). Addresses are stored cleaned of keys, tokens, user information and fragments.
// Records this version cannot show (a blank name, an address it does not accept) stay in the
// file untouched, so their keychain secrets keep an owner; they are only left out of the list.
//
// The file is read through StoredFile: one it cannot read fails with the system's description, one
// too large or not a plain file is named with its folder and left as it is. Failures are
// StreamPresetError with the studio's sentence; keychain errors of remove() pass through as
// LiveEndpointError. Any thread; two processes or threads are serialised by the lock.
#pragma once

#include "Live/StreamPlatform.hpp"
#include "Support/UserError.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class DestinationSecrets;
class FileManager;

class StreamPresetError : public UserError {
public:
    using UserError::UserError;
};

struct StreamPresetRecord {
    std::string id;
    std::string name;
    std::string url;
    std::string lastTest;
    std::uint64_t lastTestUnixMs = 0;
    bool enabled = false;
    StreamPlatform platform = StreamPlatform::custom;
    std::string chatTarget;
    std::string unknownFields; // the members this version does not know, as one sorted JSON object; "" when none

    bool operator==(const StreamPresetRecord&) const = default;
};

namespace StreamPresetEdit {

[[nodiscard]] std::vector<StreamPresetRecord> load(const std::filesystem::path& file);
std::vector<StreamPresetRecord> save(const std::filesystem::path& file, std::string_view name, std::string_view url);
StreamPresetRecord save(const std::filesystem::path& file, std::string_view name, std::string_view url,
    StreamPlatform platform, std::string_view chatTarget);
StreamPresetRecord update(const std::filesystem::path& file, const std::string& id, std::string_view name,
    std::string_view url, StreamPlatform platform, const std::optional<std::string>& chatTarget);
StreamPresetRecord setEnabled(const std::filesystem::path& file, const std::string& id, bool on);
void remove(const std::filesystem::path& file, const std::string& id, const DestinationSecrets& secrets);
StreamPresetRecord recordTest(const std::filesystem::path& file, std::string_view name, std::string_view result);
[[nodiscard]] std::uint64_t nowUnixMs();

// The stored form of an address: WHIP token split off, then credentials removed.
[[nodiscard]] std::string cleanAddress(std::string_view url);
// Names compare equal when equal after mapping A-Z to a-z only.
[[nodiscard]] bool asciiEqual(std::string_view lhs, std::string_view rhs);
[[nodiscard]] std::string asciiLower(std::string_view text);

} // namespace StreamPresetEdit
} // namespace ostrel
