// The archive download of an install: one HTTPS GET over libcurl, streamed into a new owner-only
// file of the install's work folder and hashed (SHA-256 and BLAKE2b-512) as the bytes arrive, so
// the archive is never held in memory. Redirects are followed, never away from https. The transfer
// gives up after 120 seconds without a byte; there is no limit on the whole transfer, only on its
// size.
//
// Blocks its thread until the transfer ends; any thread but the main one. The progress callback
// runs on that same thread, once per received chunk, and must not block.
#pragma once

#include "Update/UpdateArchiveFile.hpp"
#include "Update/UpdateTrust.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class CurlUpdateDownload {
public:
    static constexpr std::chrono::seconds idleLimit {120};
    // (bytes received so far, the length the server announced; none when it announced none or 0)
    using Progress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> expected)>;

    explicit CurlUpdateDownload(UpdateTrust trust = {});

    // Writes the body at `address` to `target`, where nothing may stand yet. Throws UpdateError:
    // "The update address is not a secure link." before any connection for an address that is not
    // https; "http <status>" for a status outside 200 to 299 (the transfer stops at the response);
    // "The update archive is too large." once more than `limit` bytes are announced or arrive;
    // "<address>: update feed was not reachable" for an empty body; libcurl's description of any
    // other transfer failure. Throws the file system's error when the file cannot be written. A
    // failed download removes what it wrote.
    [[nodiscard]] UpdateArchiveFile download(const std::string& address, const std::filesystem::path& target,
        std::uint64_t limit, const Progress& progress) const;

private:
    UpdateTrust m_trust;
};

} // namespace ostrel
