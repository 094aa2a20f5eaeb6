// A chat session over scripted clients: each Twitch or YouTube destination gets a FakeChatProvider
// the test can drive (events, status, answers), X and custom ones their placeholder clients.
#pragma once

#include "Live/Chat/ChatAssistant.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/Chat/PlaceholderChatProviders.hpp"

#include "ChatFixtures.hpp"
#include "ChatWorkFixtures.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ostrel::testing {

// Records what the session asks of it and answers from public fields that a test sets between
// calls. It runs no work of its own: an event is delivered when the test calls emit() or say().
class FakeChatProvider final : public ChatProvider {
public:
    explicit FakeChatProvider(StreamPresetRecord record) : record(std::move(record)) {}

    void start(ChatEventCallback onEvent) override
    {
        callback = std::move(onEvent);
        ++starts;
        current = ChatProviderStatus::reading();
    }
    // Keeps the callback, so a test can play a late event of the stopped run.
    void stop() override
    {
        ++stops;
        current = ChatProviderStatus::idle();
    }
    ModerationResult moderate(const ModerationAction& action) override
    {
        // Recorded before answering, so a refused action is listed too. An empty list therefore
        // shows that the session never asked this client.
        actions.push_back(action);
        return answer;
    }
    ModerationResult send(const std::string& text) override
    {
        sent.push_back(text);
        return answer;
    }
    ChatProviderStatus status() const override { return current; }
    std::string moderationReason() const override { return reason; }

    // Needs an earlier start(), which is where the callback is set.
    void emit(const ChatEvent& event) const { callback(event); }
    void say(const std::string& nativeID, const std::string& authorID = "u1", const std::string& text = "hello", double sentAt = 0) const
    {
        // Uses the client's own destination ID and platform, so two clients saying the same native
        // ID produce two copies of one message.
        emit(ChatEvent::message(chatMessage(nativeID, sentAt, record.id, record.platform, authorID, text)));
    }

    // The destination as it was when the client was made. A later change of its chat target shows
    // up in a new client's record, not here.
    StreamPresetRecord record;
    ChatEventCallback callback;
    int starts = 0;
    int stops = 0;
    ChatProviderStatus current = ChatProviderStatus::idle();
    // Shared by moderate() and send().
    ModerationResult answer = ModerationResult::ok();
    std::string reason;
    std::vector<ModerationAction> actions;
    std::vector<std::string> sent;
};

inline StreamPresetRecord destination(const std::string& id, StreamPlatform platform = StreamPlatform::twitch,
    const std::string& chatTarget = "channel", bool enabled = true)
{
    StreamPresetRecord record;
    record.id = id;
    record.name = "Destination " + id;
    record.platform = platform;
    record.chatTarget = chatTarget;
    record.enabled = enabled;
    return record;
}

// Disabled destinations are marked live as well, so a test can show that health alone does not
// start a client.
inline ChatHealthMap allLive(const std::vector<StreamPresetRecord>& records)
{
    ChatHealthMap health;
    for (const auto& record : records)
        health[record.id] = DestinationHealth::live();
    return health;
}

// Joins a session to the controllable clock and queues of ChatWork. The factory and the change
// callback hold the rig's address, so a rig must stay where it was built. The session is declared
// after the work, so it is destroyed first.
struct SessionRig {
    ChatWork work;
    std::vector<std::shared_ptr<FakeChatProvider>> made;
    std::shared_ptr<ChatAssistant> assistant;
    std::unique_ptr<ChatSession> session;
    int changes = 0;

    // Without an answer store, setup.assistant is left unset and the session is built without one
    // from the rig.
    explicit SessionRig(std::shared_ptr<ChatSnapshot> snapshot = nullptr, std::shared_ptr<AnswerBookStore> answers = nullptr)
    {
        ChatSessionSetup setup;
        setup.factory = [this](const StreamPresetRecord& record) -> std::shared_ptr<ChatProvider> {
            // Placeholder clients are not added to "made", so its size counts the fake Twitch and
            // YouTube clients alone.
            if (record.platform == StreamPlatform::x)
                return std::make_shared<XChatProvider>();
            if (record.platform == StreamPlatform::custom)
                return std::make_shared<NoChatProvider>();
            // Replaced clients stay in the list, which lets a test check their stop counts or play
            // late events through them.
            made.push_back(std::make_shared<FakeChatProvider>(record));
            return made.back();
        };
        setup.now = work.clock();
        setup.background = work.background();
        if (answers) {
            ChatAssistantSetup assistantSetup;
            // A fixed wording keeps drafts independent of a real text generator.
            assistantSetup.generator = [](const std::string&, const std::string&) { return std::optional<std::string>("Worded reply"); };
            assistantSetup.sleep = work.sleep();
            assistantSetup.now = work.clock();
            assistantSetup.background = work.background();
            setup.assistant = ChatAssistant::make(answers, work.main, assistantSetup);
        }
        session = std::make_unique<ChatSession>(std::move(snapshot), work.main, setup);
        session->setOnChange([this] { ++changes; });
    }

    // Can be called repeatedly: each call is one sync pass, which is how tests let the session
    // notice a changed status, target or time.
    void goLive(const std::vector<StreamPresetRecord>& records) { session->sync(records, allLive(records), /*publishing=*/true); }
    FakeChatProvider& client(const std::string& destinationID) const
    {
        // Searches from the newest, so after a restart this gives the replacement. Reach the older
        // client through "made".
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->record.id == destinationID)
                return **it;
        throw std::logic_error("no client made for " + destinationID);
    }
    ModerationResult replyNow(const std::string& destinationID, const std::string& text, std::stop_token cancel = {})
    {
        // The starting value shows up in the test if the callback never runs. settle() runs the
        // queued work, so the answer is in before the return.
        ModerationResult result = ModerationResult::refused("no answer");
        session->reply(destinationID, text, [&](const ModerationResult& answer) { result = answer; }, cancel);
        work.settle();
        return result;
    }
    // The action and the message ID are separate, so a test can pass a pair that does not match.
    ModerationResult moderateNow(const ModerationAction& action, const std::string& messageID)
    {
        ModerationResult result = ModerationResult::refused("no answer");
        session->moderate(action, messageID, [&](const ModerationResult& answer) { result = answer; });
        work.settle();
        return result;
    }
    // Returns a reference into the inbox, so read it before further events arrive.
    const ChatMessage& inboxMessage(const std::string& id) const
    {
        for (const auto& message : session->inbox().messages())
            if (message.id == id)
                return message;
        throw std::logic_error("no message " + id);
    }
};

} // namespace ostrel::testing
