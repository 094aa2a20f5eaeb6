// The chat client of a YouTube destination: resolves the typed chat target into a live chat,
// polls the Data API for its messages (following its page tokens and polling interval, backing off
// on quota and network failures), and deletes messages, times out and bans viewers, and posts
// replies. There is no push channel.
//
// Started, stopped and queried on the main thread. The read loop runs on a thread of its own and
// delivers events through the main executor; an event still queued when the client is stopped
// is dropped. moderate() and send() block while their request runs and never throw. The OAuth
// token and the API key are read once, when the client is made, and every text taken from the
// network passes through a redactor built over them before it reaches a status, refusal or event.
#pragma once

#include "Live/Chat/ChatModels.hpp"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel {

class MainExecutor;

namespace detail {
struct YouTubeChatState;
}

class YouTubeChatProvider final : public ChatProvider {
public:
    // The Data API's origin; tests point a client at a loopback server instead.
    static constexpr std::string_view apiOrigin = "https://www.googleapis.com";

    // A failure of a Data API call or of the chat target's resolution.
    class ReadError : public std::runtime_error {
    public:
        enum class Kind {
            rejected,            // YouTube or the typed target was refused; what() is shown to the user
            ended,               // no live chat (anymore)
            quota,               // quota or rate limit exceeded
            badServerResponse,   // 429 or a server error: retried
            cannotParseResponse, // a 2xx without a JSON object: retried
        };
        ReadError(Kind kind, const std::string& text);
        [[nodiscard]] Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // `target` is trimmed here. An empty `now` is the system clock. `origin` replaces apiOrigin.
    YouTubeChatProvider(std::string destinationID, std::string_view target, std::string oauth, std::string apiKey,
        std::shared_ptr<HTTPTransport> http, ChatSleep sleep, std::function<ChatTime()> now,
        std::set<std::string> replyScopes, MainExecutor& mainExecutor, std::string origin = std::string(apiOrigin));
    ~YouTubeChatProvider() override;
    YouTubeChatProvider(const YouTubeChatProvider&) = delete;
    YouTubeChatProvider& operator=(const YouTubeChatProvider&) = delete;

    void start(ChatEventCallback onEvent) override;
    void stop() override;
    [[nodiscard]] ModerationResult moderate(const ModerationAction& action) override;
    [[nodiscard]] ModerationResult send(const std::string& text) override;
    [[nodiscard]] ChatProviderStatus status() const override;
    [[nodiscard]] std::string moderationReason() const override;
    // Only after the loop gave up on five retries; not while it waits to retry.
    [[nodiscard]] bool canRestartAfterFailure() const override;

    [[nodiscard]] std::string liveChatID() const;
    [[nodiscard]] const std::string& destinationID() const;
    [[nodiscard]] const std::string& target() const;

    // One Data API request: the origin, "/youtube/v3/", the path and the query in name order, with
    // the API key as "key" only when there is no OAuth token, which goes in a bearer header instead.
    [[nodiscard]] HTTPRequest request(std::string_view path, std::map<std::string, std::string> query,
        std::string_view method) const;
    // A GET whose answer is a non-empty JSON object. Throws ReadError, or HTTPTransportError unchanged.
    [[nodiscard]] nlohmann::json get(std::string_view path, std::map<std::string, std::string> query) const;
    // The live chat id of the target, through "channels", "search" and "videos" as the target needs.
    // Throws ReadError (a bad target is refused before any request), or HTTPTransportError.
    [[nodiscard]] std::string resolveChat() const;

private:
    std::shared_ptr<detail::YouTubeChatState> m_state;
};

} // namespace ostrel
