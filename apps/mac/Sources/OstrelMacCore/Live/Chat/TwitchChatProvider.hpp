// The chat client of a Twitch destination. Reading is anonymous IRC over a WebSocket under a
// generated read-only nick, on a reader thread of its own with a bounded retry back-off; the
// user's token never travels over the chat connection. Moderation and replies go to the Helix API
// with the user's credentials (TwitchHelix). start(), stop() and the status are main-thread calls;
// events reach the callback on the main thread; moderate() and send() block and run off it.
// Nothing here throws: failures become the status or a refusal, always through the redactor.
#pragma once

#include "Live/Chat/ChatModels.hpp"
#include "Live/Chat/TwitchChatEvents.hpp"
#include "Live/Chat/WebSocketTransport.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ostrel {

class MainExecutor;
struct TwitchIRCLine;

class TwitchChatProvider final : public ChatProvider {
public:
    using SocketMaker = std::function<std::shared_ptr<WebSocketTransport>()>;
    using Now = std::function<ChatTime()>;

    // The text buffered without a line end is cut off beyond this, failing the connection.
    static constexpr std::size_t lineBufferLimit = 1'048'576;

    // `channel` is trimmed and lower-cased here; validity is judged by start(). `makeSocket` is
    // called once per connection attempt; by default it opens the Twitch chat endpoint.
    TwitchChatProvider(std::string destinationID, std::string_view channel, std::optional<TwitchModerationCredentials> credentials,
        std::shared_ptr<HTTPTransport> http, MainExecutor& main, SocketMaker makeSocket = standardSocket,
        ChatSleep sleep = chatSleep, Now now = systemNow);
    // Stops without waiting: a server that does not answer the close holds a reader for the
    // socket's close grace, so the readers are joined on background work (which the process
    // waits for at its end); they hold only what they share with this object.
    ~TwitchChatProvider() override;
    TwitchChatProvider(const TwitchChatProvider&) = delete;
    TwitchChatProvider& operator=(const TwitchChatProvider&) = delete;

    // Does nothing while a reader runs. An invalid channel gives the failed status at once.
    void start(ChatEventCallback onEvent) override;
    // Never waits for the network: the socket is closed on its own executor.
    void stop() override;
    [[nodiscard]] ModerationResult moderate(const ModerationAction& action) override;
    [[nodiscard]] ModerationResult send(const std::string& text) override;
    [[nodiscard]] ChatProviderStatus status() const override;
    [[nodiscard]] std::string moderationReason() const override;

    // The credentials as they stand, with the ids learned from chat and from Helix.
    [[nodiscard]] std::optional<TwitchModerationCredentials> credentials() const;

    // Non-empty, and only lower-case ASCII letters, digits and "_".
    [[nodiscard]] static bool isValidChannel(std::string_view channel);
    [[nodiscard]] static std::shared_ptr<WebSocketTransport> standardSocket();
    [[nodiscard]] static ChatTime systemNow();

private:
    struct Shared;
    struct Reader;

    std::string m_destinationID;
    std::string m_channel;
    std::shared_ptr<HTTPTransport> m_http;
    ChatRedactor m_redactor;
    std::shared_ptr<Shared> m_shared; // also held weakly by the events posted to the main thread
    std::shared_ptr<const Reader> m_reader; // what the reader threads use, held by each of them
    std::vector<std::jthread> m_readers; // main thread only; the running one is last
};

} // namespace ostrel
