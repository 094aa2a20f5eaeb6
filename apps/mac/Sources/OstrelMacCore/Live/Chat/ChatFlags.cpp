#include "Live/Chat/ChatFlags.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace ostrel {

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

static std::vector<std::string> words(const std::string& normalized)
{
    std::vector<std::string> result;
    std::istringstream stream(normalized);
    std::string word;
    while (stream >> word)
        result.push_back(word);
    return result;
}

bool ChatFlags::isQuestion(std::string_view text)
{
    static const std::set<std::string> questionWords = {"who", "what", "when", "where", "why", "how", "can", "does", "is"};
    const std::string trimmedText = trimmed(text);
    if (!trimmedText.empty() && trimmedText.back() == '?')
        return true;
    const auto split = words(AnswerBook::normalize(text));
    return !split.empty() && questionWords.contains(split.front());
}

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

    const std::string author
        = std::string(StreamPlatforms::rawValue(message.platform)) + ":" + (message.authorID.empty() ? message.author : message.authorID);
    const std::string normalized = AnswerBook::normalize(message.text);
    const std::string padded = " " + normalized + " ";
    const std::string normalHandle = AnswerBook::normalize(handle);
    const std::string normalName = AnswerBook::normalize(name);

    bool mentions = false;
    for (const std::string* identity : {&normalHandle, &normalName})
        if (!identity->empty() && padded.find(" " + *identity + " ") != std::string::npos) {
            mentions = true;
            break;
        }

    bool question = isQuestion(message.text);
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
    if (mentions) {
        result.push_back(ChatFlag::of(ChatFlag::Kind::mention));
        if (question)
            result.push_back(ChatFlag::of(ChatFlag::Kind::question));
    } else if (question && !seenAuthor(true)) {
        result.push_back(ChatFlag::of(ChatFlag::Kind::question));
    }

    static const std::set<std::string> reportWords = {"spam", "scam", "harass", "harassment", "report", "bot"};
    static const std::regex link(R"((https?://|www\.)\S+)", std::regex::icase);
    const auto split = words(normalized);
    const bool reportWord = std::any_of(split.begin(), split.end(), [](const std::string& w) { return reportWords.contains(w); });
    if (reportWord || (!seenAuthor(false) && std::regex_search(message.text, link)))
        result.push_back(ChatFlag::of(ChatFlag::Kind::report));

    static const std::set<std::string> moderatorBadges = {"moderator", "broadcaster", "owner"};
    if (std::any_of(message.badges.begin(), message.badges.end(), [](const std::string& b) { return moderatorBadges.contains(b); }))
        result.push_back(ChatFlag::of(ChatFlag::Kind::moderator));

    if (question && !book.match(message.text, 0.55)) {
        const bool askedByOther = std::any_of(m_history.begin(), m_history.end(),
            [&](const Seen& seen) { return !seen.question.empty() && seen.question == normalized && seen.author != author; });
        if (askedByOther)
            result.push_back(ChatFlag::of(ChatFlag::Kind::commonQuestion));
    }

    m_history.push_back({author, question ? normalized : std::string(), now});
    if (m_history.size() > historyLimit)
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_history.size() - historyLimit));

    std::vector<ChatFlag> unique;
    for (auto& flag : result)
        if (std::find(unique.begin(), unique.end(), flag) == unique.end())
            unique.push_back(std::move(flag));
    return unique;
}

} // namespace ostrel
