/*
 * Turns a moderation action or a reply into Helix requests, and their answers into an Outcome.
 * Both operations run through the same stages: the sign-in and scope checks, which cost no
 * request, then the id lookups of withIDs(), then a single write request and the reading of its
 * answer. A failed lookup travels as the internal LookupFailed exception, which moderate() and
 * send() catch themselves. Once both ids are known, every return carries the completed
 * credentials, refusals included, so a caller that keeps them spares the next call its lookups.
 */
#include "Live/Chat/TwitchHelix.hpp"

#include "Live/Chat/TwitchChatProvider.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace ostrel::TwitchHelix {

namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view moderationUnfinished = "Twitch moderation could not finish. Try again.";
// A lost answer does not tell whether the message was posted, and a blind second try could post it
// twice.
constexpr std::string_view replyUnfinished = "Twitch reply could not finish. Check chat before trying again.";

// A lookup that could not give an id: no answer, a status other than 200, or an unexpected body.
struct LookupFailed {};

// Percent-encodes each byte other than ASCII letters, digits and "-._~", so a UTF-8 character is
// encoded byte by byte: "é" becomes "%C3%A9", and a space becomes "%20", not "+".
std::string queryEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Where char is signed, the byte 0xC3 is -61, and shifting that would index before the
        // start of `hex`.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
            || c == '~') {
            encoded += c;
            continue;
        }
        encoded += '%';
        encoded += hex[byte >> 4];
        encoded += hex[byte & 0xF];
    }
    return encoded;
}

// Encodes the query but takes `path` as it is, so callers pass only paths that are already valid
// in a URL. An empty query adds nothing, not even the "?".
HTTPRequest request(const TwitchModerationCredentials& auth, std::string method, std::string_view path, const Query& query,
    const std::optional<nlohmann::json>& body)
{
    HTTPRequest request;
    request.method = std::move(method);
    request.url = std::string(origin) + std::string(path);
    for (std::size_t i = 0; i < query.size(); ++i)
        request.url += (i == 0 ? "?" : "&") + queryEncoded(query[i].first) + "=" + queryEncoded(query[i].second);
    request.headers = {{"Authorization", "Bearer " + auth.token}, {"Client-Id", auth.clientID}};
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        // dump() throws a JSON exception when a string is not valid UTF-8, which is why callers
        // that pass a body catch that type as well as transport errors.
        request.body = body->dump();
    }
    return request;
}

// Accepts the whole 2xx range because Helix does not answer every write with 200: a deleted
// message gives 204 with no body.
bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The first object of a non-empty "data" list; none otherwise.
const nlohmann::json* firstData(const nlohmann::json& body)
{
    if (!body.is_object())
        return nullptr;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array() || data->empty() || !data->front().is_object())
        return nullptr;
    // Points into `body`, which the caller must keep alive for as long as it reads the result.
    return &data->front();
}

// Asks Helix for one user. Without a login the endpoint answers for the owner of the token, which
// is how the moderator's own id is found. An id that is an empty string is returned as it is and
// left to withIDs() to judge.
std::string userID(HTTPTransport& http, const TwitchModerationCredentials& auth, const std::optional<std::string>& login)
{
    Query query;
    if (login)
        query.emplace_back("login", *login);
    HTTPExchange exchange;
    try {
        exchange = http.send(request(auth, "GET", "/helix/users", query, std::nullopt));
    } catch (const HTTPTransportError&) {
        throw LookupFailed{};
    }
    if (exchange.response.statusCode != 200)
        throw LookupFailed{};
    // With exceptions turned off, a body that is not JSON gives a discarded value, so it ends as
    // LookupFailed like the other bad answers.
    const auto body = nlohmann::json::parse(exchange.body, nullptr, false);
    const nlohmann::json* first = body.is_discarded() ? nullptr : firstData(body);
    if (!first)
        throw LookupFailed{};
    const auto id = first->find("id");
    if (id == first->end() || !id->is_string())
        throw LookupFailed{};
    return id->get<std::string>();
}

// Fills in the moderator and broadcaster ids. Throws LookupFailed; none when an id stays empty.
std::optional<TwitchModerationCredentials> withIDs(HTTPTransport& http, TwitchModerationCredentials auth, const std::string& channel)
{
    // Ids already present are kept and cost no request. If the second lookup throws, this copy is
    // lost, and with it a moderator id found just before.
    if (auth.moderatorID.empty())
        auth.moderatorID = userID(http, auth, std::nullopt);
    if (auth.broadcasterID.empty())
        auth.broadcasterID = userID(http, auth, channel);
    if (auth.moderatorID.empty() || auth.broadcasterID.empty())
        return std::nullopt;
    return auth;
}

// Both values go into the headers of every request, so neither is of use alone. Scopes are left to
// the callers, since replies and moderation need different ones.
bool isSignedIn(const std::optional<TwitchModerationCredentials>& credentials)
{
    return credentials && !credentials->token.empty() && !credentials->clientID.empty();
}

// Takes the user's own reply out of a reason that may quote it.
std::string withoutText(std::string reason, const std::string& text)
{
    // An empty string is found at every position, so the loop below would never end.
    if (text.empty())
        return reason;
    // The search goes on behind the inserted marker. Starting again at `at` would find a text such
    // as "red" inside "[redacted]" and replace it forever.
    for (auto at = reason.find(text); at != std::string::npos; at = reason.find(text, at + std::string_view("[redacted]").size()))
        reason.replace(at, text.size(), "[redacted]");
    return reason;
}

Outcome refused(std::string_view reason, std::optional<TwitchModerationCredentials> learned = std::nullopt)
{
    return {ModerationResult::refused(std::string(reason)), std::move(learned)};
}

} // namespace

std::string moderationReason(const std::optional<TwitchModerationCredentials>& credentials)
{
    // Must come first, as the scope test below dereferences the optional.
    if (!isSignedIn(credentials))
        return "Sign in with Twitch to moderate";
    // Both scopes are required together, though a deletion uses only the first and a timeout or
    // ban only the second.
    if (!credentials->scopes.contains("moderator:manage:chat_messages") || !credentials->scopes.contains("moderator:manage:banned_users"))
        return "Sign in with Twitch and allow chat moderation";
    return {};
}

Outcome moderate(HTTPTransport& http, const std::optional<TwitchModerationCredentials>& credentials, const std::string& channel,
    const ChatRedactor& redactor, const ModerationAction& action)
{
    // Also guarantees that `credentials` holds a value for the dereference below.
    if (const std::string reason = moderationReason(credentials); !reason.empty())
        return refused(reason);
    std::optional<TwitchModerationCredentials> auth;
    try {
        auth = withIDs(http, *credentials, channel);
    } catch (const LookupFailed&) {
        return refused(moderationUnfinished);
    }
    if (!auth)
        return refused("Twitch could not identify this channel or moderator.");

    // These two ids go into the query for every kind of action. The target differs: a message id
    // joins the query, while a user id goes into a JSON body. The method and path set here serve
    // timeouts and bans; a deletion replaces both.
    Query query{{"broadcaster_id", auth->broadcasterID}, {"moderator_id", auth->moderatorID}};
    std::string method = "POST";
    std::string path = "/helix/moderation/bans";
    std::optional<nlohmann::json> body;
    switch (action.kind) {
    case ModerationAction::Kind::remove: {
        // "twitch:" alone names no message (its native id would be the prefix itself).
        constexpr std::string_view prefix = "twitch:";
        if (!action.messageID.starts_with(prefix) || action.messageID.size() == prefix.size())
            return refused("Choose a Twitch message.", auth);
        query.emplace_back("message_id", action.nativeMessageID().value_or(std::string()));
        method = "DELETE";
        path = "/helix/moderation/chat";
        break;
    }
    case ModerationAction::Kind::timeout:
        // 1 and 1'209'600 seconds (14 days of 86'400) are accepted, 0 and 1'209'601 refused.
        if (action.authorID.empty() || action.seconds < 1 || action.seconds > longestTimeoutSeconds)
            return refused("Choose a user and a timeout between 1 second and 2 weeks.", auth);
        // Timeouts and bans share one endpoint, and only "duration" tells them apart: without it
        // Helix bans the user for good. A timeout of ten minutes sends
        // {"data":{"duration":600,"user_id":"..."}}.
        body = nlohmann::json::object();
        (*body)["data"]["user_id"] = action.authorID;
        (*body)["data"]["duration"] = action.seconds;
        break;
    case ModerationAction::Kind::ban:
        if (action.authorID.empty())
            return refused("Choose a user to ban.", auth);
        body = nlohmann::json::object();
        (*body)["data"]["user_id"] = action.authorID;
        break;
    }

    HTTPExchange exchange;
    try {
        exchange = http.send(request(*auth, method, path, query, body));
    } catch (const HTTPTransportError&) {
        return refused(moderationUnfinished, auth);
    } catch (const nlohmann::json::exception&) {
        // Raised by dump() in request() when the author id is not valid UTF-8; nothing has been
        // sent then.
        return refused(moderationUnfinished, auth);
    }
    if (isSuccess(exchange.response.statusCode))
        return {ModerationResult::ok(), auth};
    return refused(redactor.platformReason(exchange.body, "Twitch refused this moderation action."), auth);
}

Outcome send(HTTPTransport& http, const std::optional<TwitchModerationCredentials>& credentials, const std::string& channel,
    const ChatRedactor& redactor, const std::string& text)
{
    if (!isSignedIn(credentials))
        return refused("Sign in with Twitch to reply");
    if (!credentials->scopes.contains("user:write:chat"))
        return refused("Sign in with Twitch and allow user:write:chat to reply");
    // Counts what a reader sees as characters, not bytes, so an emoji made of several code points
    // counts once. 500 pass, 501 are refused.
    if (isBlank(text) || graphemeCount(text) > longestReply)
        return refused("Write a Twitch reply between 1 and 500 characters.");
    // Comes before the lookup, which would send the name to Twitch as a login.
    if (!TwitchChatProvider::isValidChannel(channel))
        return refused("Enter a Twitch channel name to reply.");
    std::optional<TwitchModerationCredentials> auth;
    try {
        auth = withIDs(http, *credentials, channel);
    } catch (const LookupFailed&) {
        return refused(replyUnfinished);
    }
    if (!auth)
        return refused("Twitch could not identify this channel or sender.");

    HTTPExchange exchange;
    try {
        nlohmann::json body = nlohmann::json::object();
        body["broadcaster_id"] = auth->broadcasterID;
        // The sender is the owner of the token, whose id is kept as the moderator id.
        body["sender_id"] = auth->moderatorID;
        body["message"] = text;
        exchange = http.send(request(*auth, "POST", "/helix/chat/messages", {}, body));
    } catch (const HTTPTransportError&) {
        return refused(replyUnfinished, auth);
    } catch (const nlohmann::json::exception&) {
        // Text that is not valid UTF-8 cannot be written as JSON.
        return refused(replyUnfinished, auth);
    }
    // Twitch's answer may repeat the message, so the text is taken out after the general
    // redaction.
    if (!isSuccess(exchange.response.statusCode))
        return refused(withoutText(redactor.platformReason(exchange.body, "Twitch refused this reply."), text), auth);

    // A 2xx status alone does not prove delivery: Helix also answers 200 for a message it dropped,
    // with "is_sent" false and a "drop_reason".
    const auto body = nlohmann::json::parse(exchange.body, nullptr, false);
    if (body.is_discarded())
        return refused(replyUnfinished, auth);
    const nlohmann::json* first = firstData(body);
    if (!first)
        return refused("Twitch did not confirm this reply. Check chat before trying again.", auth);
    // Only the boolean true counts as sent; a missing field or the string "true" falls through to
    // the refusal.
    if (const auto sent = first->find("is_sent"); sent != first->end() && sent->is_boolean() && sent->get<bool>())
        return {ModerationResult::ok(), auth};
    // Stays in place when "drop_reason" is missing, null or without a text message.
    std::string reason = "Twitch did not send this reply.";
    if (const auto drop = first->find("drop_reason"); drop != first->end() && drop->is_object()) {
        if (const auto message = drop->find("message"); message != drop->end() && message->is_string())
            reason = message->get<std::string>();
    }
    return refused(withoutText(redactor.text(reason), text), auth);
}

} // namespace ostrel::TwitchHelix
