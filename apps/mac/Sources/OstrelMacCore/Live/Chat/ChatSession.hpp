// Live chat of one program: one chat client per destination with chat, started and stopped as
// destinations go live, change or fail (a failed client is replaced no sooner than 30 s after its
// failure was first seen), all their events merged into one bounded inbox, new messages flagged
// and offered to the assistant, the chat mirrored into the snapshot file, and the presenter's
// replies, approved drafts, moderation and marks passed to the right client.
//
// Lives on the main thread: every operation, every client callback and every completion runs
// there. Replies and moderation block on the platform, so they run through the ChatBackground and
// complete through the MainExecutor, which must outlive the session's work; whatever changed while
// a request ran is checked before its answer is applied. Client callbacks and the publishing
// monitor hold the session weakly: a destroyed session receives nothing. Never throws; refusals
// are ModerationResult values with the presenter's sentence.
#pragma once

#include "Live/Chat/ChatAssistant.hpp"
#include "Live/Chat/ChatBackground.hpp"
#include "Live/Chat/ChatInbox.hpp"
#include "Live/Chat/ChatModels.hpp"
#include "Live/Chat/ChatSnapshot.hpp"
#include "Live/DestinationTarget.hpp"
#include "Live/StreamPresetEdit.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class MainExecutor;

// Makes the chat client of a destination; main thread.
using ChatProviderFactory = std::function<std::shared_ptr<ChatProvider>(const StreamPresetRecord& record)>;
using ChatHealthMap = std::map<std::string, DestinationHealth>;
// Called on the main thread with the answer of a reply or moderation request.
using ChatResultHandler = std::function<void(const ModerationResult& result)>;

// Each left empty takes its default: ChatSession::makeProvider, the system clock, an assistant
// over an empty, disabled answer book kept in memory, and a detached thread per request.
struct ChatSessionSetup {
    ChatProviderFactory factory;
    ChatClock now;
    std::shared_ptr<ChatAssistant> assistant;
    ChatBackground background;
};

class ChatSession {
public:
    static constexpr std::chrono::seconds restartFloor{30};

    // The snapshot writer may be null: then no file is written.
    ChatSession(std::shared_ptr<ChatSnapshot> snapshot, MainExecutor& main, ChatSessionSetup setup = {});
    ~ChatSession();
    ChatSession(const ChatSession&) = delete;
    ChatSession& operator=(const ChatSession&) = delete;

    // The client of the destination's platform with the secrets of the standard keychain, the
    // Twitch client id of the build or the environment and the platform clients of this build,
    // which deliver their events through `main`.
    [[nodiscard]] static std::shared_ptr<ChatProvider> makeProvider(const StreamPresetRecord& record, MainExecutor& main);

    [[nodiscard]] const ChatInbox& inbox() const { return m_inbox; }
    [[nodiscard]] const std::map<std::string, ChatProviderStatus>& statuses() const { return m_statuses; }
    [[nodiscard]] const std::set<std::string>& ended() const { return m_ended; }
    [[nodiscard]] const std::vector<StreamPresetRecord>& destinations() const { return m_destinations; }
    [[nodiscard]] bool publishing() const { return m_publishing; }
    [[nodiscard]] const std::string& snapshotFailure() const { return m_snapshotFailure; }
    [[nodiscard]] ChatAssistant& assistant() const { return *m_assistant; }
    [[nodiscard]] bool isRunning() const { return !m_providers.empty(); }
    [[nodiscard]] bool isFollowingPublishing() const { return m_monitor.has_value(); }

    // Called after every change of the inbox made through the session.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // Brings the clients in line with the destination list and the live health.
    void sync(const std::vector<StreamPresetRecord>& destinations, const ChatHealthMap& health, bool publishing);
    // Opens one destination's chat before going live (a destination of the latest sync).
    void openIdle(const std::string& destinationID);
    // Synchronises at once and then every second while the health function gives a map; when
    // it gives none, publishing has ended and all chat stops. The pause gets the monitor's stop
    // token and runs off the main thread.
    void followPublishing(std::function<std::optional<ChatHealthMap>()> health,
        std::function<std::vector<StreamPresetRecord>()> destinations, ChatSleep sleep = chatSleep);
    // Ends all chat: every client stops, the monitor ends, the on-program mark goes; the
    // messages, the pinned mark and the destination list stay.
    void stopAll();
    // Drops the clients whose credentials may have changed; the next sync or openIdle makes
    // fresh ones.
    void invalidate(const std::string& destinationID, bool youtubeAPIKeyChanged);

    void pin(const std::string& messageID);
    void unpin();
    [[nodiscard]] ModerationResult showOnProgram(const std::string& messageID);
    void hideFromProgram();
    // Sends the text, untrimmed, through the destination's client. `done` runs on the main
    // thread, at once when the session refuses before any request.
    void reply(const std::string& destinationID, const std::string& text, ChatResultHandler done, std::stop_token cancel = {});
    // Sends an assistant draft with the presenter's text; a refused send puts the draft back
    // when nothing changed meanwhile.
    void approveDraft(const std::string& draftID, const std::string& text, ChatResultHandler done);
    // Empty when the message can be moderated, otherwise why not.
    [[nodiscard]] std::string moderationReason(const ChatMessage& message) const;
    // Deletes, times out or bans through the message's client and shows the effect at once.
    void moderate(const ModerationAction& action, const std::string& messageID, ChatResultHandler done);

private:
    struct Entry {
        std::shared_ptr<ChatProvider> provider;
        StreamPlatform platform = StreamPlatform::custom;
        std::string target;
        bool idle = false;
        std::uint64_t generation = 0;
        std::optional<ChatTime> restartAfter;
    };
    struct Monitor {
        std::uint64_t id = 0;
        std::stop_source stop;
        std::function<std::optional<ChatHealthMap>()> health;
        std::function<std::vector<StreamPresetRecord>()> destinations;
        ChatSleep sleep;
    };

    void start(const StreamPresetRecord& record, bool idle);
    void stop(const std::string& destinationID);
    void receive(ChatEvent event);
    void mirror();
    void notify();
    void deliver(const StreamPresetRecord& record, std::uint64_t generation, const std::weak_ptr<ChatProvider>& provider,
        const ChatEvent& event);
    void monitorPass(std::uint64_t id);
    [[nodiscard]] const Entry* entry(const std::string& destinationID) const;
    [[nodiscard]] const ChatMessage* message(const std::string& messageID) const;
    [[nodiscard]] std::optional<std::string> recordedTarget(const std::string& messageID) const;
    [[nodiscard]] bool isServedBy(const ChatMessage& message, const Entry& entry) const;
    // Runs the blocking request off the main thread; `then` runs on the main thread with the
    // answer and the session, or null when the session is gone by then.
    void request(std::function<ModerationResult()> step, std::function<void(ChatSession*, const ModerationResult&)> then);
    void afterApproval(const ChatDraft& draft, const std::string& text, std::uint64_t epoch, std::uint64_t generation,
        const ModerationResult& result, const ChatResultHandler& done);
    void afterModeration(const ChatMessage& message, const ModerationAction& action, const Entry& seen,
        const ModerationResult& result, const ChatResultHandler& done);

    ChatInbox m_inbox{500};
    std::map<std::string, ChatProviderStatus> m_statuses;
    std::set<std::string> m_ended;
    std::vector<StreamPresetRecord> m_destinations;
    bool m_publishing = false;
    std::string m_snapshotFailure;
    std::shared_ptr<ChatAssistant> m_assistant;
    std::function<void()> m_onChange;
    std::map<std::string, Entry> m_providers;
    ChatProviderFactory m_factory;
    std::shared_ptr<ChatSnapshot> m_snapshot;
    ChatClock m_now;
    MainExecutor& m_main;
    ChatBackground m_background;
    std::optional<Monitor> m_monitor;
    // The chat target each message arrived under, for the messages in the inbox (and, until the
    // next pruning, some it let go).
    std::unordered_map<std::string, std::string> m_messageTargets;
    std::uint64_t m_lastGeneration = 0;
    std::uint64_t m_lastMonitor = 0;
    // Callbacks and completions hold this weakly to learn whether the session still exists.
    std::shared_ptr<ChatSession*> m_self;
};

} // namespace ostrel
