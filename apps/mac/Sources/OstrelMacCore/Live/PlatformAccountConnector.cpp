/*
 * Answers both connect() and ingest() by throwing a PlatformAuthError, whose sentence names the
 * platform and points to pasting the stream key. The error also carries the platform itself, so a
 * catcher need not read the text.
 */
#include "Live/PlatformAccountConnector.hpp"

namespace ostrel {

static std::string authMessage(StreamPlatform platform)
{
    const std::string name(StreamPlatforms::displayName(platform));
    return name + " sign-in is not set up in this build yet. Paste the stream key from " + name + " instead.";
}

PlatformAuthError::PlatformAuthError(StreamPlatform platform) : UserError(authMessage(platform)), platform(platform) {}

PlatformAccount UnconfiguredPlatformConnector::connect(StreamPlatform platform)
{
    throw PlatformAuthError(platform);
}

PlatformIngest UnconfiguredPlatformConnector::ingest(const PlatformAccount& account)
{
    throw PlatformAuthError(account.platform);
}

} // namespace ostrel
