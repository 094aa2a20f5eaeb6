/*
 * Builds and splits message ids, looks up response headers, gives chat clients their default
 * answers, removes secrets from text and provides a pause that can be interrupted.
 * ChatMessage::make() puts the platform in front of the native id and
 * ModerationAction::nativeMessageID() takes it off again, so the two must agree on the colon
 * between them. ChatRedactor orders its secrets once, in the constructor, and text() works out
 * their other spellings on each call. platformReason() passes what it finds in an error body
 * through text().
 */
#include "Live/Chat/ChatModels.hpp"

#include "Support/Text.hpp"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace ostrel {

ChatMessage ChatMessage::make(std::string_view nativeID, std::string destinationID, StreamPlatform platform,
    std::string author, std::string authorID, std::string text, ChatTime sentAt, ChatTime receivedAt,
    std::vector<std::string> badges, bool isDeleted, std::vector<ChatFlag> flags)
{
    ChatMessage message;
    // Copies of one message that arrive through two destinations of the same platform get the same
    // id, which is what ChatInbox merges them by. The prefix keeps equal native ids of different
    // platforms apart.
    message.id = std::string(StreamPlatforms::rawValue(platform)) + ":" + std::string(nativeID);
    message.destinationID = std::move(destinationID);
    message.platform = platform;
    message.author = std::move(author);
    message.authorID = std::move(authorID);
    message.text = std::move(text);
    message.sentAt = sentAt;
    message.receivedAt = receivedAt;
    message.badges = std::move(badges);
    message.isDeleted = isDeleted;
    message.flags = std::move(flags);
    return message;
}

HTTPTransport::~HTTPTransport() = default;

std::optional<std::string> HTTPResponse::header(std::string_view name) const
{
    const std::string wanted = lowercased(name);
    for (const auto& [key, value] : headers) {
        if (lowercased(key) == wanted)
            return value;
    }
    return std::nullopt;
}

std::string_view ChatProviderStatus::label() const
{
    switch (kind) {
    case Kind::needsCredentials: return "Sign in to read";
    case Kind::unavailable: return "Not available";
    case Kind::failed: return "Stopped";
    case Kind::idle: return "Not live";
    case Kind::connecting: return "Connecting";
    case Kind::reading: return "Reading";
    }
    return {};
}

std::optional<std::string> ModerationAction::nativeMessageID() const
{
    switch (kind) {
    case Kind::remove: {
        if (messageID.empty())
            return std::nullopt;
        // Only the first colon separates, so "p:a:b" gives "a:b". An id without a colon comes back
        // whole, and "p:" with nothing after the colon gives "p".
        const auto colon = messageID.find(':');
        if (colon == std::string::npos)
            return messageID;
        const std::string rest = messageID.substr(colon + 1);
        return rest.empty() ? messageID.substr(0, colon) : rest;
    }
    case Kind::timeout:
    case Kind::ban: return std::nullopt;
    }
    return std::nullopt;
}

ChatProvider::~ChatProvider() = default;

ModerationResult ChatProvider::send(const std::string&)
{
    const std::string reason = moderationReason();
    return ModerationResult::refused(reason.empty() ? "Replies are not available for this destination." : reason);
}

bool ChatProvider::canRestartAfterFailure() const
{
    return status().kind == ChatProviderStatus::Kind::failed;
}

ChatRedactor::ChatRedactor(std::vector<std::string> secrets)
{
    for (auto& secret : secrets)
        if (!secret.empty())
            m_secrets.push_back(std::move(secret));
    // Longest first matters when one secret begins another: with "abc" and "abcdef", replacing
    // "abc" first would turn "abcdef" into "[redacted]def" and leave its tail readable.
    std::stable_sort(m_secrets.begin(), m_secrets.end(),
        [](const std::string& a, const std::string& b) { return graphemeCount(a) > graphemeCount(b); });
}

// Letters and digits of any script stay as they are; other characters become one %XX for each of
// their UTF-8 bytes, so "a/b" gives "a%2Fb".
static std::string percentEncoded(const std::string& secret)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(secret.size());
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 scalar = 0;
        U8_NEXT(secret.data(), offset, length, scalar);
        // U8_NEXT yields a negative value for malformed UTF-8; such a secret is then searched for
        // only in its raw bytes and the forms made from them.
        if (scalar < 0)
            return secret;
        if (u_isalpha(scalar) || u_isdigit(scalar)) {
            result.append(secret, static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start));
            continue;
        }
        for (std::int32_t i = start; i < offset; ++i) {
            const auto byte = static_cast<unsigned char>(secret[static_cast<std::size_t>(i)]);
            result += '%';
            // The high four bits come first: "/" is 0x2F and gives "2", then "F".
            result += hex[byte >> 4];
            result += hex[byte & 0xF];
        }
    }
    return result;
}

static std::string lowered(const std::string& text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

static void replaceAll(std::string& text, const std::string& needle)
{
    static const std::string mark = "[redacted]";
    // An empty needle would match at every position and the loop would never end.
    if (needle.empty())
        return;
    std::size_t at = 0;
    while ((at = text.find(needle, at)) != std::string::npos) {
        text.replace(at, needle.size(), mark);
        // The search goes on behind the inserted mark; otherwise a needle contained in it, such as
        // "red", would be found again without end.
        at += mark.size();
    }
}

std::string ChatRedactor::text(std::string_view input) const
{
    std::string result(input);
    for (const auto& secret : m_secrets) {
        const std::string encoded = percentEncoded(secret);
        std::string escaped;
        for (char c : secret)
            escaped += c == '/' ? std::string("\\/") : std::string(1, c);
        // For "a/b" the forms are "a/b", "a%2Fb", "a%2fb" and "a\/b". Where some coincide, the
        // later passes find nothing left to replace.
        for (const std::string& variant : {secret, encoded, lowered(encoded), escaped})
            replaceAll(result, variant);
    }
    return result;
}

std::string ChatRedactor::platformReason(std::string_view body, const std::string& fallback) const
{
    // The last argument turns exceptions off, so malformed JSON gives a discarded value instead of
    // a throw.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return fallback;
    // The nested error.message is preferred to a top-level message. When "error" is a plain
    // string, as in {"error":"x","message":"y"}, the result is "y".
    const auto error = parsed.find("error");
    if (error != parsed.end() && error->is_object()) {
        const auto message = error->find("message");
        if (message != error->end() && message->is_string())
            return text(message->get<std::string>());
    }
    const auto message = parsed.find("message");
    if (message != parsed.end() && message->is_string())
        return text(message->get<std::string>());
    return text(fallback);
}

bool chatSleep(double seconds, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto until = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
    // Nothing notifies this local condition, and the predicate is constantly false, so a spurious
    // wake-up does not shorten the pause: it ends at the deadline or when stop is requested. A
    // negative length counts as zero.
    wake.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

} // namespace ostrel
