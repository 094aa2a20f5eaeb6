/*
 * Turns a destination record into a chat client: make() picks by platform, and for Twitch and
 * YouTube a helper gathers the secrets, settings and a new HTTP transport into a setup that the
 * matching maker in ChatPlatformClients receives. That maker must be set, since calling an empty
 * std::function throws. X and custom destinations return before the keychain is read.
 */
#include "Live/Chat/ChatClients.hpp"

#include "Live/Chat/PlaceholderChatProviders.hpp"
#include "Live/Chat/TwitchClientID.hpp"
#include "Live/Chat/CurlChatHTTP.hpp"
#include "Live/Chat/BeastChatSocket.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Support/Text.hpp"

#include <cstdlib>

namespace ostrel {

std::optional<std::string> ChatClients::environmentSetting(const std::string& key)
{
    const char* value = std::getenv(key.c_str());
    // A variable that is set but empty gives an empty text, not none; callers that need a value
    // test for empty as well.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> ChatClients::standardSetting(const std::string& key)
{
    if (key == twitchClientIDKey)
        return twitchClientID();
    return environmentSetting(key);
}

static bool isLoopbackWebSocket(std::string_view address)
{
    constexpr std::string_view scheme = "ws://";
    if (!address.starts_with(scheme))
        return false;
    const std::string_view rest = address.substr(scheme.size());
    for (const std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (!rest.starts_with(host))
            continue;
        const std::string_view after = rest.substr(host.size());
        if (after.empty() || after.front() == ':' || after.front() == '/')
            return true;
    }
    return false;
}

std::string ChatClients::twitchChatAddress(const ChatSetting& setting)
{
    const std::string configured = trimmed(setting(std::string(twitchChatAddressKey)).value_or(""));
    return isLoopbackWebSocket(configured) ? configured : std::string(BeastChatSocket::twitchChatEndpoint);
}

static std::shared_ptr<ChatProvider> makeTwitch(const StreamPresetRecord& record, Keychain& keychain,
    const ChatSetting& setting, const ChatPlatformClients& clients)
{
    TwitchChatSetup setup;
    setup.destinationID = record.id;
    setup.channel = record.chatTarget;
    setup.http = std::make_shared<CurlChatHTTP>();
    setup.chatAddress = ChatClients::twitchChatAddress(setting);
    const std::string token = DestinationSecrets::keychain(keychain).loadOAuth(record.id);
    const std::string clientID = setting(std::string(ChatClients::twitchClientIDKey)).value_or("");
    // Half a login is treated as none: with only the token or only the client id, both stay empty
    // in the setup and hasCredentials stays false.
    if (!token.empty() && !clientID.empty()) {
        setup.hasCredentials = true;
        setup.token = token;
        setup.clientID = clientID;
        setup.scopes = {"moderator:manage:chat_messages", "moderator:manage:banned_users", "user:write:chat"};
    }
    return clients.twitch(setup);
}

static std::shared_ptr<ChatProvider> makeYouTube(const StreamPresetRecord& record, Keychain& keychain, const ChatPlatformClients& clients)
{
    YouTubeChatSetup setup;
    setup.destinationID = record.id;
    setup.target = record.chatTarget;
    const DestinationSecrets secrets = DestinationSecrets::keychain(keychain);
    setup.oauth = secrets.loadOAuth(record.id);
    // Loaded without a destination id, so all YouTube destinations share this key, while the OAuth
    // token belongs to one record.
    setup.apiKey = secrets.loadYouTubeAPIKey();
    setup.replyScopes = {"youtube.force-ssl"};
    setup.http = std::make_shared<CurlChatHTTP>();
    return clients.youtube(setup);
}

std::shared_ptr<ChatProvider> ChatClients::make(const StreamPresetRecord& record, Keychain& keychain,
    const ChatSetting& setting, const ChatPlatformClients& clients)
{
    switch (record.platform) {
    case StreamPlatform::x: return std::make_shared<XChatProvider>();
    case StreamPlatform::custom: return std::make_shared<NoChatProvider>();
    case StreamPlatform::twitch: return makeTwitch(record, keychain, setting, clients);
    case StreamPlatform::youtube: return makeYouTube(record, keychain, clients);
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets the
    // compiler warn when a new platform is not handled.
    return std::make_shared<NoChatProvider>();
}

} // namespace ostrel
