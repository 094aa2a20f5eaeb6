/*
 * Takes chat events in through apply(), which updates what is remembered about deletions, clears
 * or contributing destinations, then the messages concerned, then the on-program mark, and ends
 * with trim(). A deletion or clear marks a message only if the destination and platform it came
 * from also delivered a copy, which m_contributors tracks by message id. m_deleted and m_cleared
 * are kept apart from the messages, so such an event may come before the message it concerns.
 * Deletion only sets a flag: the message keeps its place until trim() drops it.
 */
#include "Live/Chat/ChatInbox.hpp"

#include <algorithm>

namespace ostrel {

// Two is the least limit trim() can work with: the pinned and the on-program message both stay, so
// only from a third message on is there sure to be one it may remove.
ChatInbox::ChatInbox(int limit)
    : m_limit(std::max(limit, 2))
{
}

// The result points into m_messages and holds only until the next insert or erase, so pinned() and
// onProgram() return copies.
const ChatMessage* ChatInbox::find(const std::optional<std::string>& id) const
{
    if (!id)
        return nullptr;
    const auto found = std::find_if(m_messages.begin(), m_messages.end(), [&](const ChatMessage& m) { return m.id == *id; });
    return found == m_messages.end() ? nullptr : &*found;
}

std::optional<ChatMessage> ChatInbox::pinned() const
{
    const ChatMessage* message = find(m_pinnedID);
    return message ? std::optional(*message) : std::nullopt;
}

std::optional<ChatMessage> ChatInbox::onProgram() const
{
    const ChatMessage* message = find(m_onProgramID);
    return message ? std::optional(*message) : std::nullopt;
}

void ChatInbox::apply(const ChatEvent& event)
{
    if (const auto* message = std::get_if<ChatEvent::Message>(&event.value))
        applyMessage(message->message);
    else if (const auto* deleted = std::get_if<ChatEvent::Deleted>(&event.value))
        applyDeleted(*deleted);
    else if (const auto* cleared = std::get_if<ChatEvent::Cleared>(&event.value))
        applyCleared(*cleared);
    // Checked after a message event too, since a copy that arrives deleted can mark the one on
    // program. A pinned message keeps its pin when it is deleted.
    if (const ChatMessage* shown = find(m_onProgramID); shown && shown->isDeleted)
        m_onProgramID.reset();
    trim();
}

// The set is bounded by evicting its oldest ids: dropping the whole set would let moderated
// messages come back undeleted when they are delivered again.
void ChatInbox::applyDeleted(const ChatEvent::Deleted& event)
{
    DeletedIDs& remembered = m_deleted[event.destinationID];
    // A repeated id is not queued again, so ids and order hold the same entries. With the limit of
    // 1000, the 1001st new id pushes out the first.
    if (remembered.ids.insert(event.messageID).second) {
        remembered.order.push_back(event.messageID);
        while (remembered.order.size() > deletedIDLimit) {
            remembered.ids.erase(remembered.order.front());
            remembered.order.pop_front();
        }
    }
    for (auto& message : m_messages) {
        if (message.id != event.messageID)
            continue;
        const auto contributors = m_contributors.find(message.id);
        // The event names no platform, so the message's own completes the pair. A message that
        // came only through other destinations stays undeleted.
        if (contributors != m_contributors.end() && contributors->second.contains({event.destinationID, message.platform}))
            message.isDeleted = true;
    }
}

// ChatTime::min() means no clear is known. An empty authorKey asks for the clear of the whole
// chat.
ChatTime ChatInbox::clearedAt(const Source& source, const std::string& authorKey) const
{
    const auto bySource = m_cleared.find(source);
    if (bySource == m_cleared.end())
        return ChatTime::min();
    const auto byAuthor = bySource->second.find(authorKey);
    return byAuthor == bySource->second.end() ? ChatTime::min() : byAuthor->second;
}

void ChatInbox::applyCleared(const ChatEvent::Cleared& event)
{
    const Source source{event.destinationID, event.platform};
    const std::string authorKey = event.authorID.value_or("");
    ChatTime& stored = m_cleared[source].try_emplace(authorKey, ChatTime::min()).first->second;
    // The latest clear wins: after one through 12:05, a late one through 12:00 leaves 12:05 in
    // force for copies still to arrive.
    stored = std::max(stored, event.through);
    for (auto& message : m_messages) {
        if (message.platform != event.platform || (event.authorID && message.authorID != *event.authorID)
            || message.sentAt > event.through)
            continue;
        const auto contributors = m_contributors.find(message.id);
        if (contributors != m_contributors.end() && contributors->second.contains(source))
            message.isDeleted = true;
    }
}

void ChatInbox::applyMessage(ChatMessage message)
{
    const Source source{message.destinationID, message.platform};
    // Recorded before the duplicate check, so a second copy still adds its destination and a later
    // deletion from either one takes effect.
    m_contributors[message.id].insert(source);
    const auto deleted = m_deleted.find(message.destinationID);
    if ((deleted != m_deleted.end() && deleted->second.ids.contains(message.id))
        || message.sentAt <= clearedAt(source, message.authorID) || message.sentAt <= clearedAt(source, ""))
        message.isDeleted = true;

    const auto existing = std::find_if(m_messages.begin(), m_messages.end(), [&](const ChatMessage& m) { return m.id == message.id; });
    if (existing != m_messages.end()) {
        // Deletion goes one way: a later undeleted copy does not bring the message back. Text,
        // times and flags stay those of the first copy.
        if (message.isDeleted)
            existing->isDeleted = true;
        return;
    }
    // The list is always in order: the new message goes after every one it does not precede,
    // where sorting the whole list again would put it, without sorting it on every message.
    const auto place = std::upper_bound(m_messages.begin(), m_messages.end(), message, [](const ChatMessage& a, const ChatMessage& b) {
        if (a.sentAt != b.sentAt)
            return a.sentAt < b.sentAt;
        if (a.receivedAt != b.receivedAt)
            return a.receivedAt < b.receivedAt;
        return a.id < b.id;
    });
    m_messages.insert(place, std::move(message));
}

void ChatInbox::pin(const std::string& id)
{
    // An unknown id leaves the earlier pin in place.
    if (find(id))
        m_pinnedID = id;
}

void ChatInbox::unpin()
{
    m_pinnedID.reset();
    trim();
}

ModerationResult ChatInbox::showOnProgram(const std::string& id)
{
    const ChatMessage* message = find(id);
    if (!message || message->isDeleted)
        return ModerationResult::refused("Deleted or missing messages cannot be shown on program.");
    m_onProgramID = id;
    return ModerationResult::ok();
}

void ChatInbox::hideFromProgram()
{
    m_onProgramID.reset();
    trim();
}

void ChatInbox::trim()
{
    while (m_messages.size() > static_cast<std::size_t>(m_limit)) {
        // The list is in send order, so the search from the front finds the oldest message without
        // a mark. An unset mark equals no id and protects nothing.
        const auto removable = std::find_if(m_messages.begin(), m_messages.end(),
            [&](const ChatMessage& m) { return m.id != m_pinnedID && m.id != m_onProgramID; });
        // Goes before the erase below, which would leave removable invalid.
        m_contributors.erase(removable->id);
        m_messages.erase(removable);
    }
}

} // namespace ostrel
