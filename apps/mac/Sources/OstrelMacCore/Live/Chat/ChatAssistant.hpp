// The chat assistant: flags every new chat message and turns viewer questions that the answer
// book already answers into reply drafts that wait for the presenter's approval. Drafts are worded
// one at a time, at least three seconds apart, with at most twenty items waiting; the stored answer
// is used verbatim whenever the wording step gives nothing usable.
//
// Lives on the main thread: every operation, every observer call and every step of the worker
// run there. The wording step and the pause are blocking functions; they run through the
// ChatBackground and report back through the MainExecutor, which must outlive the assistant's
// work. Work started under an earlier epoch is void, so a late wording or wake-up changes nothing.
// Never throws.
#pragma once

#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatBackground.hpp"
#include "Live/Chat/ChatFlags.hpp"
#include "Live/Chat/ChatModels.hpp"
#include "Live/Chat/ChatReply.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

class MainExecutor;

// The current date of live chat; tests give their own.
using ChatClock = std::function<ChatTime()>;
// Words a stored answer as a reply to a question: blocking, called off the main thread, may
// throw; none or a throw counts as no wording.
using ChatWordingGenerator = std::function<std::optional<std::string>(const std::string& question, const std::string& answer)>;
using ChatDiagnostic = std::function<void(const std::string& note)>;

// Each left empty takes its default: the on-device rewording, chatSleep, the system clock, a
// diagnostic sink that ignores its notes, and a detached thread per blocking step.
struct ChatAssistantSetup {
    ChatWordingGenerator generator;
    ChatSleep sleep;
    ChatClock now;
    ChatDiagnostic diagnostic;
    ChatBackground background;
};

class ChatAssistant final : public AnswerBookListener, public std::enable_shared_from_this<ChatAssistant> {
public:
    enum class State { off, on, paused };

    static constexpr std::string_view unavailableReason = "Chat assistant needs live chat. Add a chat link to a destination first.";
    static constexpr int waitingLimit = 20;
    static constexpr double matchThreshold = 0.55;
    static constexpr std::chrono::seconds draftSpacing{3};
    // The longest worded reply kept, in user-perceived characters.
    static constexpr std::size_t replyLimit = 199;

    // Registers the assistant with the store (which then calls configurationChanged() after each
    // update) and applies the book's configuration once.
    [[nodiscard]] static std::shared_ptr<ChatAssistant> make(std::shared_ptr<AnswerBookStore> answers, MainExecutor& main,
        ChatAssistantSetup setup = {});
    ~ChatAssistant() override;
    ChatAssistant(const ChatAssistant&) = delete;
    ChatAssistant& operator=(const ChatAssistant&) = delete;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool available() const { return m_available; }
    [[nodiscard]] const std::vector<ChatDraft>& drafts() const { return m_drafts; }
    [[nodiscard]] bool generating() const { return m_generating; }
    [[nodiscard]] const AnswerBookStore& answers() const { return *m_answers; }
    // Drafts, queued questions and the wording in progress.
    [[nodiscard]] int waitingCount() const;
    // None while live chat is available, else unavailableReason.
    [[nodiscard]] std::optional<std::string> disabledReason() const;
    // Changes whenever waiting work is voided; the session compares it across a send.
    [[nodiscard]] std::uint64_t epoch() const { return m_epoch; }

    // Called after every change of state, availability, drafts or generating.
    void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

    void setAvailable(bool value);
    // Applies the book's switch; every change of the book discards all drafts and queued questions.
    void configurationChanged() override;
    void cancelSuggestions();
    void pause();
    // Turns the assistant on when live chat is available and the book enabled; starts nothing.
    void resume();

    // The message with its flags replaced, in every state; remembers it for later flagging.
    [[nodiscard]] ChatMessage flag(const ChatMessage& message);
    // Queues a matched, not yet offered question for a draft; otherwise does nothing.
    void suggest(const ChatMessage& message);
    // Removes and returns the draft while the assistant is on; none otherwise.
    [[nodiscard]] std::optional<ChatDraft> take(const std::string& id);
    // Puts a draft whose send failed back in front with the presenter's text, while on and not full.
    void restore(const ChatDraft& draft, const std::string& text);
    void discard(const std::string& id);
    // Drops drafts and queued questions of messages not in the set, and the wording in progress.
    void retainMessages(const std::set<std::string>& ids);
    // The messages its drafts, its queued questions and the wording in progress are of.
    [[nodiscard]] std::set<std::string> heldMessageIDs() const;

private:
    struct Shown {
        State state;
        bool available;
        std::vector<ChatDraft> drafts;
        bool generating;
        bool operator==(const Shown&) const = default;
    };
    struct Pending {
        ChatMessage message;
        std::string answer;
    };

    ChatAssistant(std::shared_ptr<AnswerBookStore> answers, MainExecutor& main, ChatAssistantSetup setup);

    [[nodiscard]] Shown shown() const { return {m_state, m_available, m_drafts, m_generating}; }
    void publish(const Shown& before);
    void voidWork();
    void startWorker();
    [[nodiscard]] bool isCurrent(std::uint64_t epoch) const;
    void produce(std::uint64_t epoch);
    void word(std::uint64_t epoch);
    void worded(std::uint64_t epoch, const Pending& item, const std::optional<std::string>& result);
    void finish(std::uint64_t epoch);
    // Runs the blocking step through the background and its continuation on the main thread,
    // unless the assistant is gone by then.
    template<typename Result>
    void offMain(std::function<Result()> step, std::function<void(ChatAssistant&, Result)> then);

    State m_state = State::off;
    bool m_available = false;
    std::vector<ChatDraft> m_drafts;
    bool m_generating = false;
    std::shared_ptr<AnswerBookStore> m_answers;
    MainExecutor& m_main;
    ChatWordingGenerator m_generator;
    ChatSleep m_sleep;
    ChatClock m_now;
    ChatDiagnostic m_diagnostic;
    ChatBackground m_background;
    std::function<void()> m_observer;
    ChatFlags m_flags;
    std::vector<Pending> m_pending;
    std::optional<std::stop_source> m_worker;
    std::uint64_t m_epoch = 1;
    std::optional<ChatTime> m_nextDraftAt;
    std::optional<std::string> m_activeMessageID;
    bool m_configuredEnabled = false;
};

} // namespace ostrel
