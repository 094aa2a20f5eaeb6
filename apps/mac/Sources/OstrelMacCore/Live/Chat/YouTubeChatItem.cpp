/*
 * Turns one chat item, already parsed as JSON, into a ChatEvent, or into nothing when its type is
 * not handled or a needed field is missing. event() picks the case by the snippet's type: it
 * builds deletions and bans itself and hands text and Super Chat items to message(). Fields are
 * read through small helpers that answer a missing or wrongly typed value with nothing instead of
 * an exception. Text taken from the item passes the redactor before it enters an event.
 */
#include "Live/Chat/YouTubeChatItem.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace ostrel {

using nlohmann::json;

// The result points into `object` and lives no longer than it. A field that holds JSON null still
// gives a pointer, which the typed helpers below then turn away.
static const json* member(const json& object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

static const json* objectMember(const json& object, std::string_view name)
{
    const json* value = member(object, name);
    return value && value->is_object() ? value : nullptr;
}

// An empty string counts as present; a caller that needs content tests for it, as message() does
// with the id.
static std::optional<std::string> textMember(const json& object, std::string_view name)
{
    const json* value = member(object, name);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

static bool isTrue(const json& object, std::string_view name)
{
    const json* value = member(object, name);
    return value && value->is_boolean() && value->get<bool>();
}

// Fixed-width decimal digits at `at`; none when any is not a digit.
static std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    // Too short a text gives none, so callers may ask for positions beyond its end.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Reads a date and time with a required zone and gives the moment in UTC:
// "2024-05-01T12:30:00.25+02:00" becomes 10:30:00.25.
std::optional<ChatTime> YouTubeChatItem::internetDate(std::string_view text)
{
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // The digit tests must come first: seconds are found only when the text has at least 19
    // characters, which keeps the separator reads up to index 16 in range.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-'
        || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
        std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses days the calendar lacks, such as 30 February. A leap second written as 60 is
    // refused too.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;

    std::size_t at = 19;
    std::chrono::nanoseconds fraction{0};
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t first = at;
        // The first digit is worth 100'000'000 ns, so ".25" adds 200'000'000 and 50'000'000. After
        // nine digits the scale is 0, and further ones are read without effect.
        long long scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += std::chrono::nanoseconds((text[at] - '0') * scale);
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }
    // The zone is required: "Z", or an offset of hours and minutes.
    std::chrono::minutes offset{0};
    // The length tests make the zone the end of the text and also guard the reads at `at`; a text
    // that stops before its zone fails both.
    if (at + 1 == text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        offset = std::chrono::minutes(0);
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
        const auto offsetHours = digits(text, at + 1, 2);
        const auto offsetMinutes = digits(text, at + 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offset = std::chrono::hours(*offsetHours) + std::chrono::minutes(*offsetMinutes);
        if (text[at] == '-')
            offset = -offset;
    } else {
        return std::nullopt;
    }
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute)
        + std::chrono::seconds(*second) + fraction;
    // The offset is how far local time is ahead of UTC, hence the subtraction. The cast drops
    // precision finer than ChatTime keeps.
    return std::chrono::time_point_cast<ChatTime::duration>(local - offset);
}

// An author with several flags gets the badges in this order.
static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> badgeTable = {{
    {"isChatModerator", "moderator"},
    {"isChatOwner", "owner"},
    {"isChatSponsor", "subscriber"},
    {"isVerified", "verified"},
}};

// Builds the event of a text or Super Chat message. Only the id is indispensable; other fields
// have a default.
static std::optional<ChatEvent> message(const json& item, const json& snippet, bool superChat,
    const std::string& destinationID, const ChatRedactor& redactor, ChatTime sentAt, ChatTime receivedAt)
{
    const auto id = textMember(item, "id");
    if (!id || id->empty())
        return std::nullopt;
    // Stands in for a missing author, so the reads below need no null test and fall back to
    // "Viewer", an empty channel id and no badges. It is static because `author` keeps a pointer
    // to it.
    static const json noAuthor = json::object();
    const json* author = objectMember(item, "authorDetails");
    if (!author)
        author = &noAuthor;

    std::string text;
    if (auto display = textMember(snippet, "displayMessage"))
        text = std::move(*display);
    else if (const json* details = objectMember(snippet, "textMessageDetails"))
        text = textMember(*details, "messageText").value_or("");

    std::vector<ChatFlag> flags;
    if (superChat) {
        const json* details = objectMember(snippet, "superChatDetails");
        const std::string amount = details ? textMember(*details, "amountDisplayString").value_or("Super Chat") : "Super Chat";
        // Puts the amount before the comment, as in "$5.00 · Hello". Without a comment the text
        // found above takes its place, and without any details that text stays unchanged.
        if (details)
            text = amount + " \u00B7 " + textMember(*details, "userComment").value_or(text);
        flags.push_back(ChatFlag::paid(redactor.text(amount)));
    }

    std::vector<std::string> badges;
    for (const auto& [name, badge] : badgeTable)
        if (isTrue(*author, name))
            badges.emplace_back(badge);

    return ChatEvent::message(ChatMessage::make(redactor.text(*id), destinationID, StreamPlatform::youtube,
        redactor.text(textMember(*author, "displayName").value_or("Viewer")),
        redactor.text(textMember(*author, "channelId").value_or("")), redactor.text(text), sentAt, receivedAt,
        std::move(badges), /*isDeleted=*/false, std::move(flags)));
}

std::optional<ChatEvent> YouTubeChatItem::event(const json& item, const std::string& destinationID,
    const ChatRedactor& redactor, ChatTime receivedAt)
{
    const json* snippet = objectMember(item, "snippet");
    if (!snippet)
        return std::nullopt;
    const auto type = textMember(*snippet, "type");
    if (!type)
        return std::nullopt;
    // A missing date becomes "", which internetDate() refuses like a malformed one, so both fall
    // back to the time of receipt.
    const ChatTime sentAt = internetDate(textMember(*snippet, "publishedAt").value_or("")).value_or(receivedAt);

    if (*type == "textMessageEvent" || *type == "superChatEvent")
        return message(item, *snippet, *type == "superChatEvent", destinationID, redactor, sentAt, receivedAt);
    if (*type == "messageDeletedEvent") {
        const json* details = objectMember(*snippet, "messageDeletedDetails");
        const auto deletedID = details ? textMember(*details, "deletedMessageId") : std::nullopt;
        if (!deletedID)
            return std::nullopt;
        // The id is redacted just as message() redacts its own, so that both come out alike.
        return ChatEvent::deleted(destinationID, "youtube:" + redactor.text(*deletedID));
    }
    if (*type == "userBannedEvent") {
        const json* details = objectMember(*snippet, "userBannedDetails");
        const json* banned = details ? objectMember(*details, "bannedUserDetails") : nullptr;
        // The banned user is named by channel id, the same field message() reads for the author.
        const auto channelID = banned ? textMember(*banned, "channelId") : std::nullopt;
        if (!channelID)
            return std::nullopt;
        return ChatEvent::cleared(destinationID, StreamPlatform::youtube, redactor.text(*channelID), sentAt);
    }
    // Other item types are passed over silently, not treated as errors.
    return std::nullopt;
}

} // namespace ostrel
