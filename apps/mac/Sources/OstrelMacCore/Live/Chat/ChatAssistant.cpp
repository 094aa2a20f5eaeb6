/*
 * Carries a viewer question through a chain of main-thread steps: suggest() queues it,
 * startWorker() posts produce(), which first waits out the spacing if needed, word() sends the
 * front item off the main thread and worded() turns the outcome into a draft. worded() then calls
 * produce() again until the queue is empty and finish() clears the worker. The chain carries the
 * epoch it was started under; voidWork() raises m_epoch, so a continuation that arrives late finds
 * a mismatch and leaves the state alone. Methods that change visible state take a Shown snapshot
 * first and hand it to publish() afterwards.
 */
#include "Live/Chat/ChatAssistant.hpp"

#include "Live/Chat/OnDeviceChatWording.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <algorithm>

namespace ostrel {

static ChatAssistantSetup withDefaults(ChatAssistantSetup setup)
{
    if (!setup.generator)
        setup.generator = [](const std::string& question, const std::string& answer) {
            return OnDeviceChatWording::rewrite(question, answer);
        };
    if (!setup.sleep)
        setup.sleep = chatSleep;
    if (!setup.now)
        setup.now = [] { return std::chrono::system_clock::now(); };
    if (!setup.diagnostic)
        setup.diagnostic = [](const std::string&) {};
    if (!setup.background)
        setup.background = detachedChatBackground();
    return setup;
}

std::shared_ptr<ChatAssistant> ChatAssistant::make(std::shared_ptr<AnswerBookStore> answers, MainExecutor& main, ChatAssistantSetup setup)
{
    // The constructor is private, so std::make_shared cannot reach it, and observe() needs the
    // finished shared_ptr. The assistant starts unavailable, so it stays off here even with the
    // book enabled, until setAvailable(true).
    std::shared_ptr<ChatAssistant> assistant(new ChatAssistant(std::move(answers), main, withDefaults(std::move(setup))));
    assistant->m_answers->observe(assistant);
    assistant->configurationChanged();
    return assistant;
}

ChatAssistant::ChatAssistant(std::shared_ptr<AnswerBookStore> answers, MainExecutor& main, ChatAssistantSetup setup)
    : m_answers(std::move(answers))
    , m_main(main)
    , m_generator(std::move(setup.generator))
    , m_sleep(std::move(setup.sleep))
    , m_now(std::move(setup.now))
    , m_diagnostic(std::move(setup.diagnostic))
    , m_background(std::move(setup.background))
{
}

ChatAssistant::~ChatAssistant()
{
    if (m_worker)
        m_worker->request_stop();
}

int ChatAssistant::waitingCount() const
{
    // The item being worded has already left m_pending, so m_generating counts it: 12 drafts, 7
    // queued and one in wording make 20, and suggest() takes no more.
    return static_cast<int>(m_drafts.size() + m_pending.size()) + (m_generating ? 1 : 0);
}

std::optional<std::string> ChatAssistant::disabledReason() const
{
    if (m_available)
        return std::nullopt;
    return std::string(unavailableReason);
}

void ChatAssistant::publish(const Shown& before)
{
    if (m_observer && shown() != before)
        m_observer();
}

void ChatAssistant::voidWork()
{
    // The new epoch outdates posted continuations, and dropping m_worker lets startWorker() begin
    // a fresh chain at once. m_pending and m_nextDraftAt stay: callers decide about the queue, and
    // the spacing holds across a cancel.
    ++m_epoch;
    if (m_worker) {
        m_worker->request_stop();
        m_worker.reset();
    }
    m_generating = false;
    m_activeMessageID.reset();
}

void ChatAssistant::cancelSuggestions()
{
    const Shown before = shown();
    voidWork();
    m_pending.clear();
    m_drafts.clear();
    publish(before);
}

void ChatAssistant::configurationChanged()
{
    const Shown before = shown();
    cancelSuggestions();
    const bool enabled = m_answers->book().enabled;
    if (enabled && m_available) {
        // A pause survives an edit to a book that stays enabled, but switching the book off and on
        // again ends it, since m_configuredEnabled is false by then.
        if (!m_configuredEnabled || m_state == State::off)
            m_state = State::on;
    } else {
        m_state = State::off;
    }
    m_configuredEnabled = enabled;
    publish(before);
}

void ChatAssistant::setAvailable(bool value)
{
    if (value == m_available)
        return;
    const Shown before = shown();
    m_available = value;
    if (!value) {
        cancelSuggestions();
        m_state = State::off;
    } else {
        m_state = m_answers->book().enabled ? State::on : State::off;
    }
    publish(before);
}

void ChatAssistant::pause()
{
    const Shown before = shown();
    cancelSuggestions();
    if (m_state == State::on)
        m_state = State::paused;
    publish(before);
}

void ChatAssistant::resume()
{
    const Shown before = shown();
    if (m_available && m_answers->book().enabled && m_state != State::on)
        m_state = State::on;
    publish(before);
}

ChatMessage ChatAssistant::flag(const ChatMessage& message)
{
    const AnswerBook& book = m_answers->book();
    ChatMessage flagged = message;
    flagged.flags = m_flags.apply(message, book.operatorHandle, book.operatorName, book, m_now());
    return flagged;
}

void ChatAssistant::suggest(const ChatMessage& message)
{
    if (m_state != State::on || !m_available || message.isDeleted)
        return;
    // The question flag counts too, because ChatFlags::apply() also looks behind the presenter's
    // handle: with the handle "host", "host how long" does not start with a question word, yet it
    // is flagged as a question.
    const bool question = ChatFlags::isQuestion(message.text)
        || std::any_of(message.flags.begin(), message.flags.end(), [](const ChatFlag& flag) { return flag.kind == ChatFlag::Kind::question; });
    if (!question || waitingCount() >= waitingLimit)
        return;
    const auto sameDraft = [&](const ChatDraft& draft) { return draft.message.id == message.id; };
    const auto samePending = [&](const Pending& item) { return item.message.id == message.id; };
    if (std::any_of(m_drafts.begin(), m_drafts.end(), sameDraft) || std::any_of(m_pending.begin(), m_pending.end(), samePending)
        || m_activeMessageID == message.id)
        return;
    const auto answer = m_answers->book().match(message.text, matchThreshold);
    if (!answer)
        return;
    m_pending.push_back({message, answer->answer});
    startWorker();
}

std::optional<ChatDraft> ChatAssistant::take(const std::string& id)
{
    if (m_state != State::on)
        return std::nullopt;
    const auto found = std::find_if(m_drafts.begin(), m_drafts.end(), [&](const ChatDraft& draft) { return draft.id == id; });
    if (found == m_drafts.end())
        return std::nullopt;
    const Shown before = shown();
    ChatDraft draft = *found;
    m_drafts.erase(found);
    publish(before);
    return draft;
}

void ChatAssistant::restore(const ChatDraft& draft, const std::string& text)
{
    if (m_state != State::on || waitingCount() >= waitingLimit)
        return;
    const Shown before = shown();
    ChatDraft restored = draft;
    restored.text = text;
    m_drafts.insert(m_drafts.begin(), std::move(restored));
    publish(before);
}

void ChatAssistant::discard(const std::string& id)
{
    const Shown before = shown();
    std::erase_if(m_drafts, [&](const ChatDraft& draft) { return draft.id == id; });
    publish(before);
}

void ChatAssistant::retainMessages(const std::set<std::string>& ids)
{
    const Shown before = shown();
    std::erase_if(m_drafts, [&](const ChatDraft& draft) { return !ids.contains(draft.message.id); });
    std::erase_if(m_pending, [&](const Pending& item) { return !ids.contains(item.message.id); });
    // Only a wording in progress needs a new epoch, so that its late result is ignored; a fresh
    // worker then goes on with the questions still queued.
    if (m_activeMessageID && !ids.contains(*m_activeMessageID)) {
        voidWork();
        startWorker();
    }
    publish(before);
}

std::set<std::string> ChatAssistant::heldMessageIDs() const
{
    std::set<std::string> ids;
    for (const ChatDraft& draft : m_drafts)
        ids.insert(draft.message.id);
    for (const Pending& item : m_pending)
        ids.insert(item.message.id);
    if (m_activeMessageID)
        ids.insert(*m_activeMessageID);
    return ids;
}

void ChatAssistant::startWorker()
{
    // A set m_worker means a chain is already running, and it reaches newly queued items by
    // itself.
    if (m_worker || m_pending.empty() || m_state != State::on)
        return;
    m_worker.emplace();
    m_main.post([weak = weak_from_this(), epoch = m_epoch] {
        if (const auto self = weak.lock())
            self->produce(epoch);
    });
}

bool ChatAssistant::isCurrent(std::uint64_t epoch) const
{
    return epoch == m_epoch && m_state == State::on && m_worker && !m_worker->stop_requested();
}

// The step runs off the main thread, so it must hold copies and not touch the assistant. The weak
// pointer is locked only in the posted continuation, which keeps the object alive while that runs.
template<typename Result>
void ChatAssistant::offMain(std::function<Result()> step, std::function<void(ChatAssistant&, Result)> then)
{
    m_background([step = std::move(step), then = std::move(then), weak = weak_from_this(), &main = m_main] {
        Result result = step();
        main.post([then, weak, result = std::move(result)] {
            if (const auto self = weak.lock())
                then(*self, result);
        });
    });
}

void ChatAssistant::produce(std::uint64_t epoch)
{
    // finish() ignores an outdated epoch, so this one exit serves both a voided chain and an empty
    // queue.
    if (!isCurrent(epoch) || m_pending.empty())
        return finish(epoch);
    const ChatTime now = m_now();
    if (!m_nextDraftAt || *m_nextDraftAt <= now)
        return word(epoch);
    // With the next draft due at 12.0 s and the clock at 10.5 s, the pause is 1.5 s.
    const double seconds = std::chrono::duration<double>(*m_nextDraftAt - now).count();
    offMain<bool>(
        [sleep = m_sleep, seconds, stop = m_worker->get_token()] {
            try {
                return sleep(seconds, stop);
            } catch (...) {
                return false;
            }
        },
        [epoch](ChatAssistant& self, bool slept) {
            // retainMessages() can empty the queue during the pause without raising the epoch, as
            // no wording is active then, so the queue is checked again before word() takes its
            // front.
            if (!slept || !self.isCurrent(epoch) || self.m_pending.empty())
                return self.finish(epoch);
            self.word(epoch);
        });
}

void ChatAssistant::word(std::uint64_t epoch)
{
    const Shown before = shown();
    Pending item = std::move(m_pending.front());
    m_pending.erase(m_pending.begin());
    m_generating = true;
    m_activeMessageID = item.message.id;
    // Set at the start so that the spacing holds even if this wording is voided; worded() sets it
    // again from the end. A wording from 10 s to 14 s lets the next begin at 17 s, one voided
    // midway at 13 s.
    m_nextDraftAt = m_now() + draftSpacing;
    publish(before);
    offMain<std::optional<std::string>>(
        [generator = m_generator, question = item.message.text, answer = item.answer]() -> std::optional<std::string> {
            try {
                return generator(question, answer);
            } catch (...) {
                return std::nullopt;
            }
        },
        [epoch, item](ChatAssistant& self, const std::optional<std::string>& result) { self.worded(epoch, item, result); });
}

void ChatAssistant::worded(std::uint64_t epoch, const Pending& item, const std::optional<std::string>& result)
{
    if (!isCurrent(epoch))
        return;
    const Shown before = shown();
    const std::string reply = trimmed(result.value_or(""));
    m_diagnostic("Chat assistant draft prepared.");
    // A blank reply or one of 200 characters gives way to the stored answer; 199 still passes.
    const bool usable = !reply.empty() && graphemeCount(reply) <= replyLimit;
    m_drafts.push_back({makeUUID(), item.message, item.answer, usable ? reply : item.answer});
    m_nextDraftAt = m_now() + draftSpacing;
    m_generating = false;
    m_activeMessageID.reset();
    publish(before);
    // The observer called by publish() may have voided the work; produce() checks the epoch again
    // and then goes no further.
    produce(epoch);
}

void ChatAssistant::finish(std::uint64_t epoch)
{
    // A newer worker may be running by now, and an old chain must not clear it.
    if (epoch != m_epoch)
        return;
    const Shown before = shown();
    m_worker.reset();
    m_generating = false;
    m_activeMessageID.reset();
    publish(before);
}

} // namespace ostrel
