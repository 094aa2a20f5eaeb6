// The pure parts of the browser sign-in: a fresh state, the address of the service's desktop
// sign-in page, and the desktop token of the callback link "ostrel://auth?token=…&state=…". Any
// thread; nothing touches a file or the network.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::ShareDesk {

// 16 bytes of the system's cryptographically secure random source as 32 lower-case hex digits;
// none when the source cannot deliver.
[[nodiscard]] std::optional<std::string> authState();

// <base trimmed, trailing slashes removed>/auth/desktop-login?state=<state>; none for a blank base
// or one that does not make a URL.
[[nodiscard]] std::optional<std::string> loginURL(std::string_view base, std::string_view state);

// The "token" of a callback that begins with "ostrel://auth?" exactly and whose "state" equals
// `expectedState`; items are name=value pairs split at "&" (a piece without "=" refuses the whole
// link, an empty value is skipped, a later item replaces an earlier one), taken literally.
[[nodiscard]] std::optional<std::string> authToken(std::string_view url, std::string_view expectedState);

} // namespace ostrel::ShareDesk
