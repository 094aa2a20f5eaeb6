// The client identifier of the studio's Twitch application, which Helix moderation and replies
// need beside the user's token. No identifier is built in: the build sets one with the CMake cache
// variable OSTREL_TWITCH_CLIENT_ID (empty by default), and the environment variable of the same
// name, when set and not empty, overrides it. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The identifier in effect for this process; empty when neither the build nor the environment sets one.
[[nodiscard]] std::string twitchClientID();
// `environment` is the variable's value (null when unset), `builtIn` the build's setting; both trimmed.
[[nodiscard]] std::string twitchClientID(const char* environment, std::string_view builtIn);

} // namespace ostrel
