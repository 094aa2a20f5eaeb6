// Decides the flags a chat message carries when it reaches the presenter, from the message, the
// presenter's identity, the answer book and a ten-minute history of authors and their questions.
// A value owned by the chat assistant; not shared between threads.
#pragma once

#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatModels.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class ChatFlags {
public:
    // The message's own flags first, then mention, question, report, moderator and common question
    // as they apply, without duplicates; records the message in the history.
    [[nodiscard]] std::vector<ChatFlag> apply(const ChatMessage& message, std::string_view handle, std::string_view name,
        const AnswerBook& book, ChatTime now);

    [[nodiscard]] static bool isQuestion(std::string_view text);

    [[nodiscard]] std::size_t historyCount() const { return m_history.size(); }

private:
    struct Seen {
        std::string author;
        std::string question; // normalized text when the message was a question, else empty
        ChatTime at;
    };
    std::vector<Seen> m_history; // oldest first
};

} // namespace ostrel
