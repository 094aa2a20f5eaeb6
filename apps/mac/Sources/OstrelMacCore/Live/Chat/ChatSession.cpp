/*
 * Runs one chat client per destination and carries its events into the inbox, the assistant and
 * the snapshot. sync() decides which clients stop, restart or start; followPublishing() repeats it
 * about once a second until publishing ends. Events pass through deliver(), which drops those of
 * replaced clients, to receive(), which flags, stores and offers them for suggestions. Replies and
 * moderation run in the background through request() and finish on the main executor, where the
 * client's generation is compared again because it may have changed meanwhile.
 */
#include "Live/Chat/ChatSession.hpp"

#include "Live/Chat/ChatClients.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace ostrel {

namespace {

constexpr std::string_view chatEnded = "This destination's chat has ended.";
constexpr std::string_view emptyReply = "Write a reply first.";

// The pointer goes into the given vector and holds only while that vector is unchanged.
const StreamPresetRecord* firstWithID(const std::vector<StreamPresetRecord>& records, const std::string& id)
{
    const auto found = std::find_if(records.begin(), records.end(), [&](const StreamPresetRecord& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

// Looser than the rule for starting in sync(), which wants a live destination: a client already
// running survives a reconnect. Missing health counts as not running.
bool keepsRunning(const DestinationHealth* health)
{
    if (!health)
        return false;
    switch (health->state) {
    case DestinationHealth::State::reconnecting:
    case DestinationHealth::State::connecting:
    case DestinationHealth::State::live: return true;
    case DestinationHealth::State::idle:
    case DestinationHealth::State::down: return false;
    }
    return false;
}

const DestinationHealth* healthOf(const ChatHealthMap& health, const std::string& id)
{
    const auto found = health.find(id);
    return found == health.end() ? nullptr : &found->second;
}

// Only tells the assistant whether chat is possible at all, so it looks at neither the enabled
// switch nor health.
bool offersChat(const StreamPresetRecord& record)
{
    return (record.platform == StreamPlatform::youtube || record.platform == StreamPlatform::twitch) && !isBlank(record.chatTarget);
}

} // namespace

std::shared_ptr<ChatProvider> ChatSession::makeProvider(const StreamPresetRecord& record, MainExecutor& main)
{
    return ChatClients::make(record, Keychain::standard(), ChatClients::standardSetting, ChatPlatformClients::standard(main));
}

// Parts missing from the setup get defaults. m_self is a shared cell holding this session's
// address; callbacks keep only a weak reference to it, so once the session is gone their lock
// fails and they do not touch it.
ChatSession::ChatSession(std::shared_ptr<ChatSnapshot> snapshot, MainExecutor& main, ChatSessionSetup setup)
    : m_factory(setup.factory ? std::move(setup.factory)
                              : ChatProviderFactory([&main](const StreamPresetRecord& record) { return makeProvider(record, main); }))
    , m_snapshot(std::move(snapshot))
    , m_now(setup.now ? std::move(setup.now) : ChatClock([] { return std::chrono::system_clock::now(); }))
    , m_main(main)
    , m_background(setup.background ? std::move(setup.background) : detachedChatBackground())
    , m_self(std::make_shared<ChatSession*>(this))
{
    if (setup.assistant) {
        m_assistant = std::move(setup.assistant);
        return;
    }
    // The default assistant starts from an empty answer book and shares the session's clock and
    // background runner, so replacing either in the setup reaches it too.
    ChatAssistantSetup assistantSetup;
    assistantSetup.now = m_now;
    assistantSetup.background = m_background;
    m_assistant = ChatAssistant::make(std::make_shared<AnswerBookStore>(AnswerBook{}, std::nullopt, FileManager::standard()), main,
        std::move(assistantSetup));
}

ChatSession::~ChatSession()
{
    // Ends the monitor's pause early. A pass it still posts finds m_self expired and does nothing.
    if (m_monitor)
        m_monitor->stop.request_stop();
}

// The entry goes away in stop(), so the pointer must not be used after that call.
const ChatSession::Entry* ChatSession::entry(const std::string& destinationID) const
{
    const auto found = m_providers.find(destinationID);
    return found == m_providers.end() ? nullptr : &found->second;
}

const ChatMessage* ChatSession::message(const std::string& messageID) const
{
    const auto& messages = m_inbox.messages();
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const ChatMessage& message) { return message.id == messageID; });
    return found == messages.end() ? nullptr : &*found;
}

// The chat target a message came under, as deliver() recorded it; a destination may have been
// pointed at another chat since.
std::optional<std::string> ChatSession::recordedTarget(const std::string& messageID) const
{
    const auto found = m_messageTargets.find(messageID);
    if (found == m_messageTargets.end())
        return std::nullopt;
    return found->second;
}

bool ChatSession::isServedBy(const ChatMessage& message, const Entry& entry) const
{
    // A message without a recorded target is served by no client, because an empty optional
    // differs from any string.
    return entry.platform == message.platform && recordedTarget(message.id) == entry.target;
}

void ChatSession::notify()
{
    if (m_onChange)
        m_onChange();
}

void ChatSession::start(const StreamPresetRecord& record, bool idle)
{
    std::shared_ptr<ChatProvider> provider = m_factory(record);
    // The number is new for each start, so events and results of an earlier client of the same
    // destination can be told from those of this one.
    const std::uint64_t generation = ++m_lastGeneration;
    // The entry stands before the client starts, because deliver() drops events that find no entry
    // with their generation.
    m_providers[record.id] = Entry{provider, record.platform, record.chatTarget, idle, generation, std::nullopt};
    m_ended.erase(record.id);
    // The callback refers to the client weakly: a client that stored a strong reference to itself
    // could never be freed.
    provider->start([weak = std::weak_ptr<ChatSession*>(m_self), record, generation,
                        client = std::weak_ptr<ChatProvider>(provider)](const ChatEvent& event) {
        if (const auto self = weak.lock())
            (*self)->deliver(record, generation, client, event);
    });
    m_statuses[record.id] = provider->status();
}

void ChatSession::deliver(const StreamPresetRecord& record, std::uint64_t generation, const std::weak_ptr<ChatProvider>& provider,
    const ChatEvent& event)
{
    const Entry* running = entry(record.id);
    // If client 3 was stopped and client 4 took its place, a late event of 3 finds generation 4
    // and ends here.
    if (!running || running->generation != generation)
        return;
    // A message already in the inbox keeps the target it first came under; one the inbox let go
    // comes under its new one.
    if (const auto* arrived = std::get_if<ChatEvent::Message>(&event.value)) {
        if (message(arrived->message.id))
            m_messageTargets.try_emplace(arrived->message.id, record.chatTarget);
        else
            m_messageTargets.insert_or_assign(arrived->message.id, record.chatTarget);
    }
    // Comes after the target is recorded, since receive() compares targets to decide what the
    // assistant may keep.
    receive(event);
    // Locked only now because the change handler called by receive() can stop and release the
    // client; the state is then idle.
    const auto client = provider.lock();
    m_statuses[record.id] = client ? client->status() : ChatProviderStatus::idle();
}

// Also works for a destination without a client: the assistant's messages are still narrowed and
// the destination is marked idle and ended. The inbox keeps its messages.
void ChatSession::stop(const std::string& destinationID)
{
    const auto found = m_providers.find(destinationID);
    if (found != m_providers.end()) {
        // This copy keeps the client alive after its entry is erased. The entry goes first, so an
        // event that comes during stop() no longer passes deliver().
        const std::shared_ptr<ChatProvider> provider = found->second.provider;
        m_providers.erase(found);
        provider->stop();
    }
    std::set<std::string> usable;
    for (const auto& kept : m_inbox.messages()) {
        if (!kept.isDeleted && kept.destinationID != destinationID)
            usable.insert(kept.id);
    }
    m_assistant->retainMessages(usable);
    m_statuses[destinationID] = ChatProviderStatus::idle();
    m_ended.insert(destinationID);
}

// Takes the event by value because a new message is replaced by its flagged form before the inbox
// stores it.
void ChatSession::receive(ChatEvent event)
{
    std::optional<std::string> fresh;
    // Only a message not yet in the inbox is flagged and offered; a copy from a second destination
    // merges without being handled twice.
    if (auto* arrived = std::get_if<ChatEvent::Message>(&event.value); arrived && !message(arrived->message.id)) {
        arrived->message = m_assistant->flag(arrived->message);
        fresh = arrived->message.id;
    }
    m_inbox.apply(event);

    // The assistant keeps what it holds of messages still in the inbox, not deleted, and served by
    // the client of their destination now. Only its own few are looked up: a busy chat would
    // otherwise walk the whole inbox on every message.
    std::set<std::string> usable;
    for (const std::string& id : m_assistant->heldMessageIDs()) {
        const ChatMessage* held = message(id);
        if (!held || held->isDeleted)
            continue;
        const Entry* running = entry(held->destinationID);
        const std::optional<std::string> clientTarget = running ? std::optional<std::string>(running->target) : std::nullopt;
        // A client that now reads another target does not count: the message came from the earlier
        // chat, and a reply would land in the wrong one.
        if (clientTarget == recordedTarget(id))
            usable.insert(id);
    }
    m_assistant->retainMessages(usable);
    if (fresh) {
        // Looked up again because the inbox may have trimmed the new message at once, for example
        // when it is older than a full list.
        if (const ChatMessage* added = message(*fresh)) {
            // A copy, so suggest() does not depend on a pointer into the inbox's list.
            const ChatMessage offered = *added;
            m_assistant->suggest(offered);
        }
    }
    // The targets of messages the inbox let go, once they outnumber the inbox's own.
    if (m_messageTargets.size() > 2 * m_inbox.messages().size() + 64) {
        std::unordered_set<std::string> kept;
        for (const auto& inboxMessage : m_inbox.messages())
            kept.insert(inboxMessage.id);
        std::erase_if(m_messageTargets, [&](const auto& target) { return !kept.contains(target.first); });
    }
    notify();
    mirror();
}

// With no client left the snapshot is stopped rather than written. The failure text is taken over
// after either step, so it reflects the latest attempt.
void ChatSession::mirror()
{
    if (!m_snapshot) {
        m_snapshotFailure.clear();
        return;
    }
    if (m_providers.empty())
        m_snapshot->stop();
    else
        m_snapshot->write(m_inbox, m_destinations, m_now());
    m_snapshotFailure = m_snapshot->failure();
}

// Works in a fixed order: drop clients that no longer fit, renew failed ones, start missing ones,
// then refresh the states. The previous destinations are kept aside to notice a switch from
// enabled to disabled.
void ChatSession::sync(const std::vector<StreamPresetRecord>& destinations, const ChatHealthMap& health, bool publishing)
{
    const std::vector<StreamPresetRecord> previous = std::exchange(m_destinations, destinations);
    m_publishing = publishing;
    m_assistant->setAvailable(std::any_of(destinations.begin(), destinations.end(), offersChat));

    // The ids are copied because stop() erases from m_providers, which must not happen while it is
    // being walked.
    std::vector<std::string> running;
    for (const auto& [id, kept] : m_providers)
        running.push_back(id);
    for (const auto& id : running) {
        const Entry& kept = m_providers.at(id);
        const StreamPresetRecord* record = firstWithID(destinations, id);
        const StreamPresetRecord* before = firstWithID(previous, id);
        // Only the change from enabled to disabled drops a client here, so one opened idle on a
        // destination that was already disabled stays.
        bool drop = !record || record->chatTarget != kept.target || record->platform != kept.platform
            || (before && before->enabled && !record->enabled);
        // A client opened by openIdle() is exempt from this stricter test; one that serves a
        // broadcast ends with publishing or with its destination's health.
        if (!drop && !kept.idle)
            drop = !(record->enabled && keepsRunning(healthOf(health, id)) && publishing);
        if (drop)
            stop(id);
    }

    for (const auto& record : destinations) {
        const DestinationHealth* state = healthOf(health, record.id);
        const bool live = state && state->state == DestinationHealth::State::live;
        // An empty target is let through for X alone, where the factory decides what to make of
        // it.
        if (!publishing || !record.enabled || !live || (record.chatTarget.empty() && record.platform != StreamPlatform::x))
            continue;
        if (const auto found = m_providers.find(record.id); found != m_providers.end()) {
            Entry& kept = found->second;
            // The first pass that sees a failure only sets the earliest restart time. A later pass
            // at or after that time stops the client, and the lookup below then starts a new one.
            // A client that recovers first loses its timer.
            if (!kept.provider->canRestartAfterFailure())
                kept.restartAfter.reset();
            else if (!kept.restartAfter)
                kept.restartAfter = m_now() + restartFloor;
            else if (m_now() >= *kept.restartAfter)
                stop(record.id);
        }
        // Searched again because the restart above may have erased the entry. An idle client is
        // taken over as it runs, without reconnecting, and from now on follows the broadcast.
        if (const auto found = m_providers.find(record.id); found != m_providers.end())
            found->second.idle = false;
        else
            start(record, /*idle=*/false);
    }

    for (const auto& record : destinations) {
        if (record.platform == StreamPlatform::x)
            m_statuses[record.id] = ChatProviderStatus::unavailable("X chat is not available in this build");
        if (record.platform == StreamPlatform::custom)
            m_statuses[record.id] = ChatProviderStatus::unavailable("This destination has no chat support.");
    }
    // Comes last so that the state of a running client replaces the fixed texts set just above.
    for (const auto& [id, kept] : m_providers)
        m_statuses[id] = kept.provider->status();
    mirror();
}

// Opens a chat without a broadcast. It does nothing unless the last sync() knew the destination,
// its platform supports chat, it has a target and no client is running.
void ChatSession::openIdle(const std::string& destinationID)
{
    const StreamPresetRecord* found = firstWithID(m_destinations, destinationID);
    if (!found || found->chatTarget.empty() || !StreamPlatforms::supportsChat(found->platform) || entry(destinationID))
        return;
    // A copy, because found points into m_destinations, which a sync() set off during the start
    // would replace.
    const StreamPresetRecord record = *found;
    start(record, /*idle=*/true);
    mirror();
}

void ChatSession::followPublishing(std::function<std::optional<ChatHealthMap>()> health,
    std::function<std::vector<StreamPresetRecord>()> destinations, ChatSleep sleep)
{
    if (m_monitor)
        m_monitor->stop.request_stop();
    // The new id makes passes still queued for the earlier monitor return at once, so two loops
    // never run side by side.
    m_monitor = Monitor{++m_lastMonitor, {}, std::move(health), std::move(destinations), std::move(sleep)};
    // The first pass is posted rather than called, so it does not run inside this call unless the
    // executor itself runs it there.
    m_main.post([weak = std::weak_ptr<ChatSession*>(m_self), id = m_lastMonitor] {
        if (const auto self = weak.lock())
            (*self)->monitorPass(id);
    });
}

void ChatSession::monitorPass(std::uint64_t id)
{
    if (!m_monitor || m_monitor->id != id || m_monitor->stop.stop_requested())
        return;
    const std::optional<ChatHealthMap> health = m_monitor->health();
    // No health means publishing has ended: the clients stop and, as no further pass is queued, so
    // does the loop.
    if (!health) {
        stopAll();
        return;
    }
    sync(m_monitor->destinations(), *health, /*publishing=*/true);
    // sync() runs client, factory and assistant code, so the monitor is checked again before it is
    // used for the pause.
    if (!m_monitor || m_monitor->id != id)
        return;
    // The pause gets its own copies of the sleep function and the stop token, so it does not
    // depend on m_monitor, which may be reset meanwhile. The session is reached only back on the
    // main executor.
    m_background([sleep = m_monitor->sleep, stop = m_monitor->stop.get_token(), weak = std::weak_ptr<ChatSession*>(m_self), id,
                     &main = m_main] {
        bool slept = false;
        try {
            slept = sleep(1.0, stop);
        } catch (...) {
            // A pause that throws is treated like a stopped one: the loop ends instead of spinning
            // without a pause.
            slept = false;
        }
        main.post([weak, id, slept] {
            const auto self = weak.lock();
            if (slept && self)
                (*self)->monitorPass(id);
        });
    });
}

void ChatSession::stopAll()
{
    m_assistant->cancelSuggestions();
    // With the monitor gone, a pass already queued returns at its first check and cannot start the
    // clients again.
    if (m_monitor) {
        m_monitor->stop.request_stop();
        m_monitor.reset();
    }
    std::vector<std::string> running;
    for (const auto& [id, kept] : m_providers)
        running.push_back(id);
    for (const auto& id : running)
        stop(id);
    m_publishing = false;
    // Only the on-program mark is removed; the messages and the pin stay in the inbox.
    m_inbox.hideFromProgram();
    if (m_snapshot) {
        m_snapshot->stop();
        m_snapshotFailure = m_snapshot->failure();
    } else {
        m_snapshotFailure.clear();
    }
    notify();
}

// Stops clients whose settings no longer hold; a later sync() starts them again if its conditions
// are met. A changed YouTube key affects the clients of other YouTube destinations too, and the
// set keeps the named one from being stopped twice.
void ChatSession::invalidate(const std::string& destinationID, bool youtubeAPIKeyChanged)
{
    std::set<std::string> dropped{destinationID};
    if (youtubeAPIKeyChanged) {
        for (const auto& [id, kept] : m_providers) {
            if (kept.platform == StreamPlatform::youtube)
                dropped.insert(id);
        }
    }
    for (const auto& id : dropped)
        stop(id);
}

void ChatSession::pin(const std::string& messageID)
{
    m_inbox.pin(messageID);
    notify();
    mirror();
}

void ChatSession::unpin()
{
    m_inbox.unpin();
    notify();
    mirror();
}

// A refused request leaves the earlier message on program, yet the change handler and the snapshot
// still run.
ModerationResult ChatSession::showOnProgram(const std::string& messageID)
{
    const ModerationResult result = m_inbox.showOnProgram(messageID);
    notify();
    mirror();
    return result;
}

void ChatSession::hideFromProgram()
{
    m_inbox.hideFromProgram();
    notify();
    mirror();
}

// Runs step in the background and then on the main executor. The second function is called even
// when the session is gone, with a null pointer, so the caller still gets its answer.
void ChatSession::request(std::function<ModerationResult()> step, std::function<void(ChatSession*, const ModerationResult&)> then)
{
    m_background([step = std::move(step), then = std::move(then), weak = std::weak_ptr<ChatSession*>(m_self), &main = m_main] {
        ModerationResult result;
        try {
            result = step();
        } catch (...) {
            // A thrown error becomes a refusal; without this the result would never be posted.
            result = ModerationResult::refused("The chat request failed.");
        }
        main.post([then, weak, result] {
            const auto self = weak.lock();
            then(self ? *self : nullptr, result);
        });
    });
}

// Refusals found here reach done before this call returns; the client's own answer comes later on
// the main executor.
void ChatSession::reply(const std::string& destinationID, const std::string& text, ChatResultHandler done, std::stop_token cancel)
{
    if (isBlank(text))
        return done(ModerationResult::refused(std::string(emptyReply)));
    const Entry* running = entry(destinationID);
    if (!running)
        return done(ModerationResult::refused(std::string(chatEnded)));
    if (!StreamPlatforms::supportsChat(running->platform))
        return done(ModerationResult::refused("Replies are not available for this destination."));
    // Cancellation counts only up to this point. Once the request is handed over, it runs to its
    // end.
    if (cancel.stop_requested())
        return done(ModerationResult::refused("Reply canceled."));
    // The captured pointer keeps the client alive through the request, even if stop() drops its
    // entry meanwhile.
    request([provider = running->provider, text] { return provider->send(text); },
        [done = std::move(done)](ChatSession*, const ModerationResult& result) { done(result); });
}

void ChatSession::approveDraft(const std::string& draftID, const std::string& text, ChatResultHandler done)
{
    // Tested before take(), which removes the draft from the assistant: a blank edit must not cost
    // the presenter the draft.
    if (isBlank(text))
        return done(ModerationResult::refused(std::string(emptyReply)));
    // Taking the draft out makes a second approval fail here, so one draft is not sent twice at
    // the same time.
    const std::optional<ChatDraft> draft = m_assistant->take(draftID);
    if (!draft)
        return done(ModerationResult::refused("This draft is no longer waiting for approval."));
    const ChatMessage* found = message(draft->message.id);
    const Entry* running = found ? entry(found->destinationID) : nullptr;
    if (!found || found->isDeleted || !running || !isServedBy(*found, *running))
        return done(ModerationResult::refused("This draft's chat message is no longer available."));
    // Both numbers are noted before sending so that afterApproval() can tell whether the assistant
    // or the client changed during the request.
    const std::uint64_t epoch = m_assistant->epoch();
    const std::uint64_t generation = running->generation;
    reply(found->destinationID, text, [weak = std::weak_ptr<ChatSession*>(m_self), draft = *draft, text, epoch, generation, done](
                                          const ModerationResult& result) {
        if (const auto self = weak.lock())
            return (*self)->afterApproval(draft, text, epoch, generation, result, done);
        done(result);
    });
}

void ChatSession::afterApproval(const ChatDraft& draft, const std::string& text, std::uint64_t epoch, std::uint64_t generation,
    const ModerationResult& result, const ChatResultHandler& done)
{
    if (!result.isOK()) {
        const ChatMessage* found = message(draft.message.id);
        const Entry* running = entry(draft.message.destinationID);
        // A failed reply returns to the waiting drafts with the presenter's edited text, but only
        // if the assistant's epoch and the client are the same as at approval and the message is
        // still there undeleted.
        if (m_assistant->epoch() == epoch && running && running->generation == generation && found && !found->isDeleted)
            m_assistant->restore(draft, text);
    }
    done(result);
}

// An empty text means moderation is possible. The message's own state is tested before the client,
// whose reason is asked for only when it still serves this message.
std::string ChatSession::moderationReason(const ChatMessage& message) const
{
    if (message.isDeleted)
        return "This message was deleted.";
    const Entry* running = entry(message.destinationID);
    if (!running)
        return std::string(chatEnded);
    if (!isServedBy(message, *running))
        return "This message belongs to an earlier chat target.";
    return running->provider->moderationReason();
}

void ChatSession::moderate(const ModerationAction& action, const std::string& messageID, ChatResultHandler done)
{
    const ChatMessage* found = message(messageID);
    const Entry* running = found ? entry(found->destinationID) : nullptr;
    if (!found || !running)
        return done(ModerationResult::refused(std::string(chatEnded)));
    if (const std::string reason = moderationReason(*found); !reason.empty())
        return done(ModerationResult::refused(reason));
    // The action must aim at the chosen message: a timeout or ban at its author, a removal at its
    // full id with the platform prefix.
    const bool aimsAtAuthor = action.kind == ModerationAction::Kind::timeout || action.kind == ModerationAction::Kind::ban;
    if (aimsAtAuthor && action.authorID != found->authorID)
        return done(ModerationResult::refused("Choose this message's author."));
    if (!aimsAtAuthor && action.messageID != found->id)
        return done(ModerationResult::refused("Choose this message to delete."));
    // The message and entry are copied, since the inbox may trim the one and stop() erase the
    // other before the answer arrives.
    request([provider = running->provider, action] { return provider->moderate(action); },
        [message = *found, action, seen = *running, done = std::move(done)](ChatSession* self, const ModerationResult& result) {
            if (self)
                return self->afterModeration(message, action, seen, result, done);
            done(result);
        });
}

void ChatSession::afterModeration(const ChatMessage& message, const ModerationAction& action, const Entry& seen,
    const ModerationResult& result, const ChatResultHandler& done)
{
    const Entry* running = entry(message.destinationID);
    // A client started again in the meantime has another generation, and the result is then passed
    // on without touching the inbox.
    const bool sameClient = running && running->generation == seen.generation && running->target == seen.target
        && running->platform == seen.platform;
    if (result.isOK() && sameClient) {
        if (action.kind == ModerationAction::Kind::remove)
            receive(ChatEvent::deleted(message.destinationID, message.id));
        else
            receive(ChatEvent::cleared(message.destinationID, message.platform, message.authorID, m_now()));
    }
    done(result);
}

} // namespace ostrel
