/*
 * Supplies the factories that turn a Twitch or YouTube chat setup into a running client's object,
 * wired to the real socket, pause and main executor.
 */
#include "Live/Chat/ChatClients.hpp"

#include "Live/Chat/TwitchChatProvider.hpp"
#include "Live/Chat/BeastChatSocket.hpp"
#include "Live/Chat/YouTubeChatProvider.hpp"

namespace ostrel {

// The factories keep a reference to main, so it must outlive them and the clients they make.
ChatPlatformClients ChatPlatformClients::standard(MainExecutor& main)
{
    ChatPlatformClients clients;
    clients.twitch = [&main](const TwitchChatSetup& setup) -> std::shared_ptr<ChatProvider> {
        // Stays empty without credentials, which the provider receives as none rather than as
        // blank fields.
        std::optional<TwitchModerationCredentials> credentials;
        if (setup.hasCredentials)
            credentials = TwitchModerationCredentials{setup.token, setup.clientID, {}, {}, setup.scopes};
        const std::string address = setup.chatAddress.empty() ? std::string(BeastChatSocket::twitchChatEndpoint)
                                                              : setup.chatAddress;
        // The socket factory holds its own copy of the address, since setup may be gone when it
        // runs; each call makes a new socket.
        return std::make_shared<TwitchChatProvider>(setup.destinationID, setup.channel, std::move(credentials), setup.http,
            main, [address] { return std::make_shared<BeastChatSocket>(address); });
    };
    clients.youtube = [&main](const YouTubeChatSetup& setup) -> std::shared_ptr<ChatProvider> {
        return std::make_shared<YouTubeChatProvider>(setup.destinationID, setup.target, setup.oauth, setup.apiKey, setup.http,
            chatSleep, /*now=*/nullptr, setup.replyScopes, main);
    };
    return clients;
}

} // namespace ostrel
