// A live destination as the studio stores and shows it, and the removal of credentials from its
// address before the address is stored, shown, published to or probed. The stream-key store, the
// destination presets and the library's status snapshot all pass addresses through here, so no
// path keeps a secret the others drop. Pure; any thread; nothing throws.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

struct StreamDestination {
    std::string id;
    std::string name;
    std::string url; // redacted
    bool operator==(const StreamDestination&) const = default;
};

// The URL without user information, fragment or credentials: for http(s) the host, the path and
// the query items whose names are not credential-like (compared without regard to case); for
// rtmp(s) the host and the application, never the stream key after it. The empty text for any
// other scheme, a missing "://" or an empty host.
[[nodiscard]] std::string redactDestination(std::string_view url);

// True for texts that begin with "rtmp://", "rtmps://", "https://" or "http://".
[[nodiscard]] bool isSavedDestination(std::string_view text);

} // namespace ostrel
