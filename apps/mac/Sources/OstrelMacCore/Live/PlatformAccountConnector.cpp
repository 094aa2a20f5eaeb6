#include "Live/PlatformAccountConnector.hpp"

#include "Support/Text.hpp"

#include <cstdlib>

namespace ostrel {

static std::string authMessage(StreamPlatform platform)
{
    const std::string name(StreamPlatforms::displayName(platform));
    return name + " sign-in is not set up in this build yet. Paste the stream key from " + name + " instead.";
}

PlatformAuthError::PlatformAuthError(StreamPlatform platform) : UserError(authMessage(platform)), platform(platform) {}

UnconfiguredPlatformConnector::UnconfiguredPlatformConnector(Setting setting)
    : m_setting(setting ? std::move(setting) : Setting([](const std::string& key) -> std::optional<std::string> {
        const char* value = std::getenv(key.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }))
{
}

bool UnconfiguredPlatformConnector::isConfigured(StreamPlatform platform) const
{
    if (platform == StreamPlatform::custom)
        return false;
    std::string key = "OSTREL_";
    for (char c : StreamPlatforms::rawValue(platform))
        key += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    key += "_CLIENT_ID";
    const auto value = m_setting(key);
    return value && !isBlank(*value);
}

PlatformAccount UnconfiguredPlatformConnector::connect(StreamPlatform platform)
{
    throw PlatformAuthError(platform);
}

PlatformIngest UnconfiguredPlatformConnector::ingest(const PlatformAccount& account)
{
    throw PlatformAuthError(account.platform);
}

} // namespace ostrel
