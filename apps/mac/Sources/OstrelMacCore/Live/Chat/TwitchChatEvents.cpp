/*
 * Turns parsed chat lines, one per call, into status changes, a learned broadcaster id and chat
 * events. The order of the checks in consume() matters: signs of a successful login or join come
 * first, then lines of other rooms are dropped, then the room id is learned, and last the command
 * picks the event. Events leave through the callback during the call. The class takes no lock
 * itself; the reader calls it while holding the provider's, which also guards the public status
 * and credentials.
 */
#include "Live/Chat/TwitchChatEvents.hpp"

#include "Live/StreamPresetEdit.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ostrel {

TwitchChatEvents::TwitchChatEvents(std::string destinationID, std::string channel,
    std::optional<TwitchModerationCredentials> credentials, ChatRedactor redactor, std::function<ChatTime()> now)
    : credentials(std::move(credentials))
    , m_destinationID(std::move(destinationID))
    , m_channel(std::move(channel))
    , m_redactor(std::move(redactor))
    , m_now(std::move(now))
{
}

// A missing tag and an empty one look the same here; callers that must tell them apart ask
// line.tags directly.
static std::string tag(const TwitchIRCLine& line, const std::string& key)
{
    const auto found = line.tags.find(key);
    return found == line.tags.end() ? std::string() : found->second;
}

static std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream stream(text);
    // Empty pieces are dropped, so "a,,b" gives two pieces and an empty text gives none; callers
    // check before taking the first.
    while (std::getline(stream, piece, separator))
        if (!piece.empty())
            pieces.push_back(piece);
    return pieces;
}

// A "tmi-sent-ts" stamp, milliseconds since 1970, as a chat time; none when it is not a finite
// number or lies beyond what a chat time can hold.
static std::optional<ChatTime> twitchSentTime(const std::string& text)
{
    // strtod would skip a leading space or tab, so these are refused first; the end check below
    // refuses trailing text.
    if (text.empty() || text.front() == ' ' || text.front() == '\t')
        return std::nullopt;
    char* end = nullptr;
    const double milliseconds = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(milliseconds))
        return std::nullopt;
    // Converted as a double so the range can be checked before the cast, which is undefined for a
    // value that does not fit. If a tick is a microsecond, "1500" becomes 1500000 ticks.
    const double ticks = std::chrono::duration<double, ChatTime::period>(std::chrono::duration<double, std::milli>(milliseconds)).count();
    // 2^63 ticks is the first value past the clock's range; every double below it fits.
    if (!(std::abs(ticks) < 0x1p63))
        return std::nullopt;
    return ChatTime(ChatTime::duration(static_cast<ChatTime::rep>(ticks)));
}

static std::optional<long long> wholeNumber(std::string text)
{
    // from_chars does not accept a plus sign, so one is removed: "+100" gives 100, while "100x",
    // an empty text or an overflowing number gives none.
    if (text.starts_with('+'))
        text.erase(0, 1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void TwitchChatEvents::consume(const TwitchIRCLine& line, const ChatEventCallback& onEvent)
{
    const std::string room = "#" + m_channel;
    // Tested ahead of the room filter because the 001 welcome is addressed to the nick, not to a
    // room, and would be dropped there.
    if (line.command == "001" || (line.command == "JOIN" && !line.parameters.empty() && line.parameters[0] == room))
        status = ChatProviderStatus::reading();
    if (line.parameters.empty() || StreamPresetEdit::asciiLower(line.parameters[0]) != room)
        return;
    // Any line of the room with this tag will do, whatever its command; without credentials there
    // is nowhere to keep the id.
    if (const std::string roomID = tag(line, "room-id"); !roomID.empty() && credentials)
        credentials->broadcasterID = roomID;

    const ChatTime sentAt = twitchSentTime(tag(line, "tmi-sent-ts")).value_or(m_now());

    if (line.command == "PRIVMSG") {
        const std::string id = tag(line, "id");
        if (id.empty() || !onEvent)
            return;
        std::string author = tag(line, "display-name");
        if (author.empty()) {
            // The prefix has the form nick!user@host, so "ann!ann@host" gives "ann" when no
            // display name is set.
            const auto nick = split(line.prefix, '!');
            author = nick.empty() ? std::string() : nick.front();
        }
        std::vector<std::string> badges;
        for (const auto& entry : split(tag(line, "badges"), ',')) {
            // A badge comes as name/version, and just the name is kept: "subscriber/12" becomes
            // "subscriber".
            const auto parts = split(entry, '/');
            badges.push_back(m_redactor.text(parts.empty() ? std::string() : parts.front()));
        }
        std::vector<ChatFlag> flags;
        // "100" gives the flag "100 bits"; zero, a negative number or unreadable text gives no
        // flag, and the message still goes out.
        if (const auto bits = wholeNumber(tag(line, "bits")); bits && *bits >= 1)
            flags.push_back(ChatFlag::paid(std::to_string(*bits) + " bits"));
        onEvent(ChatEvent::message(ChatMessage::make(m_redactor.text(id), m_destinationID, StreamPlatform::twitch,
            m_redactor.text(author), m_redactor.text(tag(line, "user-id")), m_redactor.text(line.trailing), sentAt, m_now(),
            std::move(badges), false, std::move(flags))));
    } else if (line.command == "CLEARMSG") {
        // The id is redacted just as it is for a message, so both still match if the redactor
        // changes them.
        if (line.tags.contains("target-msg-id") && onEvent)
            onEvent(ChatEvent::deleted(m_destinationID, "twitch:" + m_redactor.text(tag(line, "target-msg-id"))));
    } else if (line.command == "CLEARCHAT") {
        const bool targeted = line.tags.contains("target-user-id");
        // A line that names a user but lacks the user's id is ignored; passing it on without a
        // target would clear the whole chat instead of one user's messages. With neither, the
        // whole chat is meant.
        if ((!line.trailing.empty() && !targeted) || !onEvent)
            return;
        onEvent(ChatEvent::cleared(m_destinationID, StreamPlatform::twitch,
            targeted ? std::optional(m_redactor.text(tag(line, "target-user-id"))) : std::nullopt, sentAt));
    } else if (line.command == "NOTICE") {
        const std::string notice = tag(line, "msg-id");
        // A failed status makes the reader close its connection without retrying, so just these
        // two notices set it; others leave the status alone.
        if (notice == "msg_channel_suspended" || notice == "msg_room_not_found")
            status = ChatProviderStatus::failed("This Twitch channel is not available.");
    }
}

} // namespace ostrel
