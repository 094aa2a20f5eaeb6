// How the chat session makes the chat client of one destination: X and custom destinations get
// their placeholder clients, Twitch and YouTube destinations a reading client made from the
// destination's secrets and a transport of its own. Reading the secrets blocks on the keychain;
// main thread, like every client. Never throws: missing secrets reach the client as empty texts.
#pragma once

#include "Live/Chat/ChatModels.hpp"
#include "Live/StreamPresetEdit.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

class Keychain;
class MainExecutor;

// What a Twitch reading client is made from.
struct TwitchChatSetup {
    std::string destinationID;
    std::string channel; // the chat target as entered
    // True when both the OAuth token and the client id are set; only then are token, clientID
    // and scopes filled (moderatorID and broadcasterID start empty).
    bool hasCredentials = false;
    std::string token;
    std::string clientID;
    std::set<std::string> scopes;
    std::shared_ptr<HTTPTransport> http;
    // The WebSocket address chat is read from (ChatClients::twitchChatAddress).
    std::string chatAddress;
};

// What a YouTube reading client is made from; either secret may be empty.
struct YouTubeChatSetup {
    std::string destinationID;
    std::string target; // the chat target as entered
    std::string oauth;
    std::string apiKey;
    std::set<std::string> replyScopes;
    std::shared_ptr<HTTPTransport> http;
};

// The makers of the platforms' reading clients.
struct ChatPlatformClients {
    std::function<std::shared_ptr<ChatProvider>(const TwitchChatSetup&)> twitch;
    std::function<std::shared_ptr<ChatProvider>(const YouTubeChatSetup&)> youtube;

    // The clients this build has; they deliver their events through `main`, which must outlive them.
    [[nodiscard]] static ChatPlatformClients standard(MainExecutor& main);
};

// Reads a build setting such as "OSTREL_TWITCH_CLIENT_ID"; none when it is not set.
using ChatSetting = std::function<std::optional<std::string>(const std::string& key)>;

namespace ChatClients {

inline constexpr std::string_view twitchClientIDKey = "OSTREL_TWITCH_CLIENT_ID";
// A test hook: a ws:// address on this computer's loopback interface that Twitch chat is read from
// in place of Twitch's own, so the tests can serve chat themselves.
inline constexpr std::string_view twitchChatAddressKey = "OSTREL_TEST_TWITCH_CHAT_URL";

// The setting from the environment.
[[nodiscard]] std::optional<std::string> environmentSetting(const std::string& key);
// The environment, except that the Twitch client id also comes from the build (twitchClientID()).
[[nodiscard]] std::optional<std::string> standardSetting(const std::string& key);

// The loopback address of the test hook when `setting` gives one; Twitch's own address otherwise
// (unset, empty, another host, or not ws://), so the hook cannot send chat anywhere else.
[[nodiscard]] std::string twitchChatAddress(const ChatSetting& setting);

// Chooses and configures the client of the destination by its platform.
[[nodiscard]] std::shared_ptr<ChatProvider> make(const StreamPresetRecord& record, Keychain& keychain,
    const ChatSetting& setting, const ChatPlatformClients& clients);

} // namespace ChatClients
} // namespace ostrel
