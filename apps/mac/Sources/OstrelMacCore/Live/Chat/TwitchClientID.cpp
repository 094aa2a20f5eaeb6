#include "Live/Chat/TwitchClientID.hpp"

#include "Support/Text.hpp"

#include <cstdlib>

namespace ostrel {

std::string twitchClientID()
{
    // The build defines the macro for this file alone.
    return twitchClientID(std::getenv("OSTREL_TWITCH_CLIENT_ID"), OSTREL_TWITCH_CLIENT_ID);
}

std::string twitchClientID(const char* environment, std::string_view builtIn)
{
    if (environment) {
        std::string configured = trimmed(environment);
        if (!configured.empty())
            return configured;
    }
    return trimmed(builtIn);
}

} // namespace ostrel
