/*
 * Hands out values compiled into the program. The overloads without an argument pass the cutover
 * constant to those that take a flag, so the bundle identifier and the feeds follow the same
 * channel.
 */
#include "Update/UpdateChannel.hpp"

namespace ostrel {

// The build defines the OSTREL_VERSION, OSTREL_UPDATE_*_FEEDS and OSTREL_UPDATER_PUBLIC_KEY macros
// for this file alone; the feed lists arrive as one text, the addresses separated by spaces.
static std::vector<std::string> addresses(std::string_view text)
{
    std::vector<std::string> list;
    // Extra spaces give no entries: " a  b " yields "a" and "b", and an empty text yields an empty
    // list.
    while (!text.empty()) {
        const auto space = text.find(' ');
        const std::string_view address = text.substr(0, space);
        if (!address.empty())
            list.emplace_back(address);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (space == std::string_view::npos)
            break;
        text.remove_prefix(space + 1);
    }
    return list;
}

std::string UpdateChannel::installedVersion()
{
    return OSTREL_VERSION;
}

std::string UpdateChannel::bundleIdentifier(bool cutover)
{
    return std::string(cutover ? desktopBundleIdentifier : nativeBundleIdentifier);
}

std::string UpdateChannel::bundleIdentifier()
{
    return bundleIdentifier(cutover);
}

std::vector<std::string> UpdateChannel::nativeFeeds()
{
    return addresses(OSTREL_UPDATE_NATIVE_FEEDS);
}

std::vector<std::string> UpdateChannel::publicFeeds()
{
    return addresses(OSTREL_UPDATE_PUBLIC_FEEDS);
}

std::vector<std::string> UpdateChannel::feeds(bool cutover)
{
    // The parameter hides the constant of the same name, so a caller can ask for either channel.
    return cutover ? publicFeeds() : nativeFeeds();
}

std::vector<std::string> UpdateChannel::feeds()
{
    return feeds(cutover);
}

std::string UpdateChannel::updaterPublicKey()
{
    return OSTREL_UPDATER_PUBLIC_KEY;
}

std::string UpdateChannel::platformKey()
{
#if defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-x86_64";
#endif
}

} // namespace ostrel
