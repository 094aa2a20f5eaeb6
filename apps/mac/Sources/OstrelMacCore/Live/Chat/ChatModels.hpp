// The vocabulary every piece of live chat shares: one message, the events a chat client reports,
// a client's state, moderation requests and their one answer, the interface of every chat client,
// the redactor that keeps credentials out of what chat shows or stores, and the default pause.
// Plain values usable from any thread; ChatProvider objects are driven from the main thread.
#pragma once

#include "Live/Chat/ChatFlag.hpp"
#include "Live/StreamPlatform.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel {

using ChatTime = std::chrono::system_clock::time_point;

struct ChatMessage {
    std::string id; // platform raw value, ":", the platform's own id
    std::string destinationID;
    StreamPlatform platform = StreamPlatform::custom;
    std::string author;
    std::string authorID;
    std::string text;
    ChatTime sentAt;
    ChatTime receivedAt;
    std::vector<std::string> badges;
    bool isDeleted = false;
    std::vector<ChatFlag> flags;

    [[nodiscard]] static ChatMessage make(std::string_view nativeID, std::string destinationID, StreamPlatform platform,
        std::string author, std::string authorID, std::string text, ChatTime sentAt, ChatTime receivedAt,
        std::vector<std::string> badges, bool isDeleted, std::vector<ChatFlag> flags);

    bool operator==(const ChatMessage&) const = default;
};

struct ChatEvent {
    struct Message {
        ChatMessage message;
        bool operator==(const Message&) const = default;
    };
    struct Deleted {
        std::string destinationID;
        std::string messageID; // the full id, with the platform prefix
        bool operator==(const Deleted&) const = default;
    };
    struct Cleared {
        std::string destinationID;
        StreamPlatform platform = StreamPlatform::custom;
        std::optional<std::string> authorID; // none clears the whole chat
        ChatTime through;
        bool operator==(const Cleared&) const = default;
    };

    std::variant<Message, Deleted, Cleared> value;

    [[nodiscard]] static ChatEvent message(ChatMessage message) { return {Message{std::move(message)}}; }
    [[nodiscard]] static ChatEvent deleted(std::string destinationID, std::string messageID)
    {
        return {Deleted{std::move(destinationID), std::move(messageID)}};
    }
    [[nodiscard]] static ChatEvent cleared(std::string destinationID, StreamPlatform platform,
        std::optional<std::string> authorID, ChatTime through)
    {
        return {Cleared{std::move(destinationID), platform, std::move(authorID), through}};
    }
    bool operator==(const ChatEvent&) const = default;
};

struct ChatProviderStatus {
    enum class Kind { needsCredentials, unavailable, failed, idle, connecting, reading };

    Kind kind = Kind::idle;
    std::string reason; // only for the first three kinds

    [[nodiscard]] static ChatProviderStatus needsCredentials(std::string reason) { return {Kind::needsCredentials, std::move(reason)}; }
    [[nodiscard]] static ChatProviderStatus unavailable(std::string reason) { return {Kind::unavailable, std::move(reason)}; }
    [[nodiscard]] static ChatProviderStatus failed(std::string reason) { return {Kind::failed, std::move(reason)}; }
    [[nodiscard]] static ChatProviderStatus idle() { return {Kind::idle, {}}; }
    [[nodiscard]] static ChatProviderStatus connecting() { return {Kind::connecting, {}}; }
    [[nodiscard]] static ChatProviderStatus reading() { return {Kind::reading, {}}; }

    [[nodiscard]] std::string_view label() const;
    bool operator==(const ChatProviderStatus&) const = default;
};

struct ModerationAction {
    enum class Kind { remove, timeout, ban };

    Kind kind = Kind::remove;
    std::string messageID; // remove: the full message id
    std::string authorID;  // timeout and ban
    int seconds = 0;       // timeout

    [[nodiscard]] static ModerationAction remove(std::string messageID) { return {Kind::remove, std::move(messageID), {}, 0}; }
    [[nodiscard]] static ModerationAction timeout(std::string authorID, int seconds) { return {Kind::timeout, {}, std::move(authorID), seconds}; }
    [[nodiscard]] static ModerationAction ban(std::string authorID) { return {Kind::ban, {}, std::move(authorID), 0}; }

    // For a removal, the id without its platform prefix; none otherwise or for an empty id.
    [[nodiscard]] std::optional<std::string> nativeMessageID() const;
    bool operator==(const ModerationAction&) const = default;
};

struct ModerationResult {
    std::optional<std::string> refusal; // none is ok; the reason is shown word for word

    [[nodiscard]] static ModerationResult ok() { return {}; }
    [[nodiscard]] static ModerationResult refused(std::string reason) { return {std::move(reason)}; }
    [[nodiscard]] bool isOK() const { return !refusal; }
    bool operator==(const ModerationResult&) const = default;
};

using ChatEventCallback = std::function<void(const ChatEvent&)>;

// One destination's chat client. Started, stopped and queried on the main thread; moderate() and
// send() block while the platform request runs, so callers run them off the main thread.
class ChatProvider {
public:
    virtual ~ChatProvider();

    // Returns at once; events arrive later through the callback on the main thread.
    virtual void start(ChatEventCallback onEvent) = 0;
    // After it returns no event of this start reaches the callback.
    virtual void stop() = 0;
    [[nodiscard]] virtual ModerationResult moderate(const ModerationAction& action) = 0;
    // By default refuses with moderationReason(), or a generic sentence when that is empty.
    [[nodiscard]] virtual ModerationResult send(const std::string& text);
    [[nodiscard]] virtual ChatProviderStatus status() const = 0;
    [[nodiscard]] virtual std::string moderationReason() const = 0;
    // By default: exactly when the status is failed.
    [[nodiscard]] virtual bool canRestartAfterFailure() const;
};

// One HTTP request of a chat client, sent as it stands: method, headers, body and time-out unchanged.
struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers; // name, value; sent in this order
    std::string body;
    std::chrono::milliseconds timeout{60'000};
};

struct HTTPResponse {
    int statusCode = 0;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case, in arrival order

    // The first header of that name (compared in lower case); none when absent.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

struct HTTPExchange {
    std::string body;
    HTTPResponse response;
};

// A transport failure (no connection, TLS refused, timed out): the request got no HTTP answer.
class HTTPTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends one request of a chat client and returns the answer whatever its status: a 3xx (redirects
// are never followed), 4xx or 5xx comes back like a 200, and the client judges it. Blocks the
// calling thread while the request runs; several requests may run at once from different threads.
class HTTPTransport {
public:
    virtual ~HTTPTransport();
    // Throws HTTPTransportError when no HTTP response arrives.
    [[nodiscard]] virtual HTTPExchange send(const HTTPRequest& request) = 0;
};

// Hides credentials in every text chat shows or stores: each secret, its percent-encoded forms and
// its JSON-escaped form become "[redacted]".
class ChatRedactor {
public:
    ChatRedactor() = default;
    // Empty texts are dropped; the rest are kept longest first (stable).
    explicit ChatRedactor(std::vector<std::string> secrets);

    [[nodiscard]] const std::vector<std::string>& secrets() const { return m_secrets; }
    [[nodiscard]] std::string text(std::string_view text) const;
    // A short reason from a platform's error body, redacted; the fallback unchanged for non-JSON.
    [[nodiscard]] std::string platformReason(std::string_view body, const std::string& fallback) const;

private:
    std::vector<std::string> m_secrets;
};

// The default pause of the chat clients and the assistant: false when stopped during the pause.
using ChatSleep = std::function<bool(double seconds, std::stop_token stop)>;
[[nodiscard]] bool chatSleep(double seconds, std::stop_token stop);

} // namespace ostrel
