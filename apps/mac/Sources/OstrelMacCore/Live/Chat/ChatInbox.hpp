// The one bounded list of chat messages of a chat session: copies of one message from several
// destinations merged by id, kept in send order, deletions and clears remembered so late copies
// arrive deleted, and the pinned and on-program marks, which trimming never removes.
// A plain value owned by the chat session on the main thread.
#pragma once

#include "Live/Chat/ChatModels.hpp"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

class ChatInbox {
public:
    // At most this many ids are remembered as deleted per destination; the oldest go first.
    static constexpr std::size_t deletedIDLimit = 1000;

    explicit ChatInbox(int limit = 500);

    [[nodiscard]] const std::vector<ChatMessage>& messages() const { return m_messages; }
    [[nodiscard]] const std::optional<std::string>& pinnedID() const { return m_pinnedID; }
    [[nodiscard]] const std::optional<std::string>& onProgramID() const { return m_onProgramID; }
    [[nodiscard]] int limit() const { return m_limit; }
    [[nodiscard]] std::optional<ChatMessage> pinned() const;
    [[nodiscard]] std::optional<ChatMessage> onProgram() const;

    void apply(const ChatEvent& event);
    void pin(const std::string& id);
    void unpin();
    [[nodiscard]] ModerationResult showOnProgram(const std::string& id);
    void hideFromProgram();

private:
    using Source = std::pair<std::string, StreamPlatform>;
    struct DeletedIDs {
        std::unordered_set<std::string> ids;
        std::deque<std::string> order; // oldest first
    };

    void applyMessage(ChatMessage message);
    void applyDeleted(const ChatEvent::Deleted& event);
    void applyCleared(const ChatEvent::Cleared& event);
    [[nodiscard]] ChatTime clearedAt(const Source& source, const std::string& authorKey) const;
    [[nodiscard]] const ChatMessage* find(const std::optional<std::string>& id) const;
    void trim();

    std::vector<ChatMessage> m_messages;
    std::optional<std::string> m_pinnedID;
    std::optional<std::string> m_onProgramID;
    int m_limit;
    std::map<std::string, std::set<Source>> m_contributors;
    std::map<std::string, DeletedIDs> m_deleted;
    std::map<Source, std::map<std::string, ChatTime>> m_cleared;
};

} // namespace ostrel
