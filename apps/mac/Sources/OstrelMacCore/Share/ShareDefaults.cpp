#include "Share/ShareDefaults.hpp"

#include "Support/Text.hpp"

#include <cstdlib>

namespace ostrel {

std::string ShareDefaults::defaultBase()
{
    // The build defines the macro for this file alone.
    return defaultBase(std::getenv("OSTREL_SHARE_BASE"), OSTREL_SHARE_BASE);
}

std::string ShareDefaults::defaultBase(const char* environment, std::string_view builtIn)
{
    if (environment) {
        std::string configured = trimmed(environment);
        if (!configured.empty())
            return configured;
    }
    return trimmed(builtIn);
}

} // namespace ostrel
