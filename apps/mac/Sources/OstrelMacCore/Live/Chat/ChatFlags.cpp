/*
 * Decides which chips a chat message gets by comparing its normalized text with word lists, the
 * presenter's handle and name, the answer book and the recent messages in m_history. apply() reads
 * that history first and adds the message to it last, so it should see each message once, in order
 * of arrival. The history is changed without a lock, so calls on one object must not overlap.
 */
#include "Live/Chat/ChatFlags.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <set>

namespace ostrel {

// The history is bounded by age and by count: entries older than ten minutes go at the next
// apply(), and a busy chat keeps just the newest 2000.
static constexpr auto historyWindow = std::chrono::seconds(600);
static constexpr std::size_t historyLimit = 2000;

std::string ChatFlag::label() const
{
    switch (kind) {
    case Kind::paid: return amount.empty() ? "Paid" : "Paid \u00B7 " + amount;
    case Kind::question: return "Question";
    case Kind::mention: return "Mention";
    case Kind::report: return "Report";
    case Kind::moderator: return "Moderator";
    case Kind::commonQuestion: return "Common question";
    }
    return {};
}

// Normalized text holds its words one space apart.
static bool hasReportWord(std::string_view normalized)
{
    static const std::set<std::string, std::less<>> reportWords
        = {"spam", "scam", "harass", "harassment", "report", "bot"};
    for (std::size_t start = 0; start < normalized.size();) {
        // find() gives npos for the last word, which min() turns into the end of the text. Whole
        // words are compared, so "bot" matches but "robot" does not.
        const std::size_t end = std::min(normalized.find(' ', start), normalized.size());
        if (reportWords.contains(normalized.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// Only white space may follow the last question mark; only that tail is looked at.
static bool endsWithQuestionMark(std::string_view text)
{
    const std::size_t mark = text.rfind('?');
    return mark != std::string_view::npos && isBlank(text.substr(mark + 1));
}

static bool startsWithQuestionWord(std::string_view normalized)
{
    static const std::set<std::string, std::less<>> questionWords
        = {"who", "what", "when", "where", "why", "how", "can", "does", "is"};
    return questionWords.contains(normalized.substr(0, normalized.find(' ')));
}

bool ChatFlags::isQuestion(std::string_view text)
{
    return endsWithQuestionMark(text) || startsWithQuestionWord(AnswerBook::normalize(text));
}

static char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The link pattern "(https?://|www\.)\S+" (case-blind), found in one pass: a backtracking
// regular expression over a chat line of a megabyte runs out of stack.
static bool hasLink(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto linkAt = [&](std::size_t at, std::string_view scheme) {
        if (text.size() - at <= scheme.size())
            return false;
        for (std::size_t index = 0; index < scheme.size(); ++index) {
            if (asciiLower(text[at + index]) != scheme[index])
                return false;
        }
        return !isSpace(text[at + scheme.size()]);
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (linkAt(at, "http://") || linkAt(at, "https://") || linkAt(at, "www."))
            return true;
    }
    return false;
}

// The needle must not be empty, or the loop would never end. Moving past the inserted text keeps a
// replacement from being searched again.
static void replaceAll(std::string& text, const std::string& needle, const std::string& with)
{
    std::size_t at = 0;
    while ((at = text.find(needle, at)) != std::string::npos) {
        text.replace(at, needle.size(), with);
        at += with.size();
    }
}

std::vector<ChatFlag> ChatFlags::apply(const ChatMessage& message, std::string_view handle, std::string_view name,
    const AnswerBook& book, ChatTime now)
{
    std::erase_if(m_history, [&](const Seen& seen) { return now - seen.at > historyWindow; });

    // The platform prefix keeps equal ids on two platforms apart; the display name stands in when
    // there is no id.
    const std::string author
        = std::string(StreamPlatforms::rawValue(message.platform)) + ":" + (message.authorID.empty() ? message.author : message.authorID);
    const std::string normalized = AnswerBook::normalize(message.text);
    // Spaces at both ends let a search for " ann " find the name at the start or end of the text,
    // but not inside "joanna".
    const std::string padded = " " + normalized + " ";
    const std::string normalHandle = AnswerBook::normalize(handle);
    const std::string normalName = AnswerBook::normalize(name);

    bool mentions = false;
    for (const std::string* identity : {&normalHandle, &normalName})
        if (!identity->empty() && padded.find(" " + *identity + " ") != std::string::npos) {
            mentions = true;
            break;
        }

    bool question = endsWithQuestionMark(message.text) || startsWithQuestionWord(normalized);
    // A leading handle hides the question word, so the identities are cut out and the rest is
    // tested: " host how long " becomes " how long ", which starts with "how".
    if (!question && mentions) {
        std::string without = padded;
        for (const std::string* identity : {&normalHandle, &normalName})
            if (!identity->empty())
                replaceAll(without, " " + *identity + " ", " ");
        question = isQuestion(without);
    }

    auto seenAuthor = [&](bool askedOnly) {
        return std::any_of(m_history.begin(), m_history.end(),
            [&](const Seen& seen) { return seen.author == author && (!askedOnly || !seen.question.empty()); });
    };

    std::vector<ChatFlag> result = message.flags;
    // A question that mentions the presenter is flagged each time; without a mention, only an
    // author's first question within the history is.
    if (mentions) {
        result.push_back(ChatFlag::of(ChatFlag::Kind::mention));
        if (question)
            result.push_back(ChatFlag::of(ChatFlag::Kind::question));
    } else if (question && !seenAuthor(true)) {
        result.push_back(ChatFlag::of(ChatFlag::Kind::question));
    }

    // A link counts as a report only from an author with no message in the history, so regular
    // chatters can share links.
    if (hasReportWord(normalized) || (!seenAuthor(false) && hasLink(message.text)))
        result.push_back(ChatFlag::of(ChatFlag::Kind::report));

    static const std::set<std::string> moderatorBadges = {"moderator", "broadcaster", "owner"};
    if (std::any_of(message.badges.begin(), message.badges.end(), [](const std::string& b) { return moderatorBadges.contains(b); }))
        result.push_back(ChatFlag::of(ChatFlag::Kind::moderator));

    // The threshold equals ChatAssistant::matchThreshold, so a question the book can answer is not
    // marked as common. Otherwise another author must have asked the same normalized text;
    // repeating one's own question does not count.
    if (question && !book.match(message.text, 0.55)) {
        const bool askedByOther = std::any_of(m_history.begin(), m_history.end(),
            [&](const Seen& seen) { return !seen.question.empty() && seen.question == normalized && seen.author != author; });
        if (askedByOther)
            result.push_back(ChatFlag::of(ChatFlag::Kind::commonQuestion));
    }

    // Added after the checks above, or the message would count as its own author's earlier one. A
    // message that is no question is stored with an empty text, which seenAuthor(true) skips.
    m_history.push_back({author, question ? normalized : std::string(), now});
    if (m_history.size() > historyLimit)
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_history.size() - historyLimit));

    // The message may arrive with flags already set, so equal ones are dropped, keeping the first
    // and the order. Paid flags with different amounts are not equal and both stay.
    std::vector<ChatFlag> unique;
    for (auto& flag : result)
        if (std::find(unique.begin(), unique.end(), flag) == unique.end())
            unique.push_back(std::move(flag));
    return unique;
}

} // namespace ostrel
