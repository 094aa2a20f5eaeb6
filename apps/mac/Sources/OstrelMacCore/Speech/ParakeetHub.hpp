// The public model hub the speech model is downloaded from, and the repository on it. The base
// address and the repository are build settings (OSTREL_PARAKEET_HUB, OSTREL_PARAKEET_REPO) that
// the environment variables of the same names override.
//
// The expected digests and sizes of the model's files come from the hub's own answers, so the
// peer must be the real hub: every address, redirects included, is https, or http only for a
// loopback host, and TLS is verified. A plain value; any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct ParakeetHub {
    std::string base; // scheme and host, without a trailing "/"
    std::string repo; // "<owner>/<name>"
    // Authorities trusted in place of the system's (a PEM file); for a hub with its own certificate.
    std::optional<std::filesystem::path> authority;
    // A request that moves less than a byte a second for this long ends with the transport's error.
    std::chrono::seconds idleLimit {60};

    // The build's hub and repository, each overridden by its environment variable when present
    // and not blank.
    [[nodiscard]] static ParakeetHub standard(const std::map<std::string, std::string>& environment);

    // The model catalog, base + "/api/models/" + repo; none when it is not an address the studio
    // may ask.
    [[nodiscard]] std::optional<std::string> catalogURL() const;
    // One model file, base + "/" + repo + "/resolve/main/" + the path with each part
    // percent-encoded (empty parts dropped); none when it is not an address the studio may ask.
    [[nodiscard]] std::optional<std::string> fileURL(std::string_view relativePath) const;
    // The model's public page on the hub.
    [[nodiscard]] std::string modelPage() const;

    // An absolute https address, or http with a loopback host (localhost, 127.0.0.0/8, ::1).
    [[nodiscard]] static bool isAllowedAddress(const std::string& url);

    bool operator==(const ParakeetHub&) const = default;
};

} // namespace ostrel
