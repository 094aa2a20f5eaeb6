// The three requests of a speech-model download, each on a libcurl handle of its own: the
// catalog into memory, a HEAD per file for its entity tag and size, and a GET of a file into its
// partial file. Redirects are followed hop by hop so that every address along the way is checked
// (https, or http only for a loopback host) and TLS is always verified.
//
// Each request registers itself with the transfer while it runs; a stopped transfer ends it with
// "Download cancelled", whatever else happened. Other failures throw ParakeetError with the
// sentence below or the transport's own description. Blocks the calling thread; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel {

class ParakeetTransfer;
struct ParakeetHub;

namespace ParakeetRequests {

// The body of a GET of `url` (the status is not examined).
[[nodiscard]] std::string pullData(const std::string& url, ParakeetTransfer& transfer, const ParakeetHub& hub);

struct HeadAnswer {
    std::string etag;      // the first non-empty "x-linked-etag" along the redirects, else the first "etag"
    std::int64_t bytes = 0; // the last positive "x-linked-size", else 0
    bool operator==(const HeadAnswer&) const = default;
};
// Throws "The model file did not include a checksum" when no answer carries an entity tag.
[[nodiscard]] HeadAnswer head(const std::string& url, ParakeetTransfer& transfer, const ParakeetHub& hub);

// Writes `url` into `partial`: with `already` > 0 it asks for the rest ("Range: bytes=<already>-",
// on every hop) and appends a 206; a 200 truncates the partial file and starts over. Throws "The
// model download was refused" for a status of 400 or more, "The download could not be saved" when
// the partial file cannot be written, and "The download did not match its checksum" (deleting the
// partial file) when `expected` > 0 and the partial file ends at another size. After a cut
// connection or a cancel the partial file stays for the next attempt.
void pull(const std::string& url, const std::filesystem::path& partial, std::int64_t already, std::int64_t expected,
    ParakeetTransfer& transfer, const ParakeetHub& hub);

} // namespace ParakeetRequests
} // namespace ostrel
