// The line mapping of the Twitch chat client: from each parsed chat line, the client's status,
// the learned broadcaster id and the chat event for the session. Every text taken from a line
// passes through the client's redactor first. Used on the client's reading thread only.
#pragma once

#include "Live/Chat/ChatModels.hpp"
#include "Live/Chat/TwitchIRCLine.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

struct TwitchModerationCredentials {
    std::string token;
    std::string clientID;
    std::string moderatorID;
    std::string broadcasterID;
    std::set<std::string> scopes;
    bool operator==(const TwitchModerationCredentials&) const = default;
};

class TwitchChatEvents {
public:
    TwitchChatEvents(std::string destinationID, std::string channel, std::optional<TwitchModerationCredentials> credentials,
        ChatRedactor redactor, std::function<ChatTime()> now);

    void consume(const TwitchIRCLine& line, const ChatEventCallback& onEvent);

    ChatProviderStatus status = ChatProviderStatus::idle();
    std::optional<TwitchModerationCredentials> credentials;

private:
    std::string m_destinationID;
    std::string m_channel; // lower-case, without "#"
    ChatRedactor m_redactor;
    std::function<ChatTime()> m_now;
};

} // namespace ostrel
