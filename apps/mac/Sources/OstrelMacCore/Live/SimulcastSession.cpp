/*
 * Runs a live session in which one encoder serves several destinations. Pictures go to m_encoder,
 * its FLV output is fed to m_relay, and the relay delivers it to one DestinationForwarder for each
 * destination, so these can come and go without restarting the encoder. m_lock guards the running
 * flag, targets, enabled ids, refusals and forwarders; m_diagnosticsLock guards the launch count
 * and the kept failure; m_mirrorLock orders the work on the health file. The session must be owned
 * by a shared_ptr, since encoder output and the health timer reach it through weak_from_this.
 */
#include "Live/SimulcastSession.hpp"

#include "Support/Log.hpp"

#include <algorithm>
#include <thread>

namespace ostrel {
namespace {

// Ties one encoder launch to the relay: output the relay refuses ends that encoder process.
struct RelayEncoderBridge {
    // Guards both fields below, because output can be refused on a drain thread before the launch
    // has returned the pipe to end.
    std::mutex lock;
    std::weak_ptr<PublishPipe> pipe;
    bool rejected = false;
};

} // namespace

// Nothing is launched for the destinations yet; start adds their forwarders. Options left empty
// fall back to real ffmpeg children, a real sleep and the system clock. Without enabledIDs, each
// target the plan accepted is enabled.
SimulcastSession::SimulcastSession(SimulcastPlan plan, Options options)
    : m_plan(std::move(plan))
    , m_forwarderLaunch(options.forwarderLaunch ? std::move(options.forwarderLaunch)
                                                : DestinationForwarder::Launch([](const std::string& program,
                                                      const std::vector<std::string>& arguments) {
                                                      return Publisher::ffmpegPipe(program, arguments);
                                                  }))
    , m_encoderLaunch(std::move(options.encoderLaunch))
    , m_readyDelay(options.readyDelay)
    , m_stallAfter(options.stallAfter)
    , m_queueLimit(options.queueLimit)
    , m_sleep(options.sleep ? std::move(options.sleep) : DestinationForwarder::Sleep([](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }))
    , m_clock(options.clock ? *options.clock : Clock::system())
    , m_refused(m_plan.refusals)
    , m_targets(options.targets ? *options.targets : m_plan.targets)
    , m_programWatch(options.programWatch ? options.programWatch : std::make_shared<ProgramWatch>())
    , m_maxRetries(int(options.settings.maxRetries))
    , m_microphoneSelected(options.microphoneSelected)
    , m_healthFile(std::move(options.healthFile))
    , m_width(options.width)
    , m_height(options.height)
{
    if (options.enabledIDs) {
        m_enabled = *options.enabledIDs;
    } else {
        for (const auto& target : m_plan.targets)
            m_enabled.insert(target.id);
    }
    // The interval between pictures is in seconds, so 30 a second gives about 0.033; the floor of
    // 1 avoids a division by zero. The launch function captures this, which is why the destructor
    // stops the session first.
    m_encoder = std::make_shared<PublishSession>(m_plan.program, m_plan.arguments, m_width, m_height, std::nullopt,
        m_readyDelay, 1.0 / std::max(m_plan.fps, 1), m_clock, nullptr,
        [this](const std::string& program, const std::vector<std::string>& arguments) {
            return launchEncoder(program, arguments);
        });
}

SimulcastSession::~SimulcastSession()
{
    stop(std::nullopt);
}

// Called by m_encoder for the first launch and each restart. Each launch gets its own sound feed,
// relay generation and bridge, so nothing left from the previous encoder mixes with the new one.
// nullptr means that no encoder was started.
std::shared_ptr<PublishPipe> SimulcastSession::launchEncoder(const std::string& program, const std::vector<std::string>& given)
{
    bool stopping = false;
    {
        std::lock_guard lock(m_lock);
        stopping = !m_running;
    }
    // An encoder that ends while the session lets its destinations go is started once more until
    // the stop reaches it: no restart of the session, and none to count or report.
    if (!stopping) {
        std::lock_guard lock(m_diagnosticsLock);
        ++m_launches;
        // The sound source's failure is copied before replace() below sets up a new feed, so
        // lastEncoderFailure can still tell why the previous encoder ended.
        if (auto previous = m_audioSource.failure(); !previous.empty())
            m_diagnosticsFailure = previous;
        if (m_launches > 1) {
            const std::string failure = m_encoder->failure();
            const std::string why = !m_audioSource.failure().empty() ? m_audioSource.failure()
                : failure.empty()                                     ? std::string("its ffmpeg ended")
                                                                      : failure;
            Log::write("Live: the program encoder starts again (restart " + std::to_string(m_launches - 1) + "): " + why);
        }
    }
    std::vector<std::string> arguments = given;
    std::shared_ptr<LiveAudioFeed> feed;
    // The planned arguments hold a placeholder for the sound input. It is swapped in a copy, so
    // the next launch finds the placeholder again and can put in the path of its own feed.
    if (std::find(arguments.begin(), arguments.end(), LiveAudioFeed::inputToken) != arguments.end()) {
        try {
            feed = m_audioSource.replace();
        } catch (const std::exception&) {
            // The source keeps the sentence; the launch does not go ahead.
            return nullptr;
        }
        std::replace(arguments.begin(), arguments.end(), std::string(LiveAudioFeed::inputToken), feed->path());
    }
    // Taken before the launch, so that even the first chunk carries this encoder's number and the
    // relay can tell it from output of an earlier one.
    const std::uint64_t generation = m_relay.encoderStarted();
    auto bridge = std::make_shared<RelayEncoderBridge>();
    // The encoder's output drains on threads of its own, which run on after a stop until the
    // encoder has gone; they must not reach a session that is gone by then.
    auto onOutput = [weak = weak_from_this(), bridge, generation](std::string_view chunk) {
        const auto session = weak.lock();
        if (!session)
            return;
        try {
            session->m_relay.feed(chunk, generation);
        } catch (const FLVParseError&) {
            // The pipe is still empty if the refusal comes before the launch returns. In that case
            // the flag alone is left, and the launching thread ends the encoder below.
            std::shared_ptr<PublishPipe> pipe;
            {
                std::lock_guard lock(bridge->lock);
                bridge->rejected = true;
                pipe = bridge->pipe.lock();
            }
            if (pipe)
                pipe->terminate();
        }
    };
    std::shared_ptr<PublishPipe> pipe = m_encoderLaunch ? m_encoderLaunch(program, arguments, onOutput)
                                                        : Publisher::ffmpegPipe(program, arguments, onOutput);
    bool rejected = false;
    {
        // Storing the pipe and reading the flag under one lock closes the gap: either the callback
        // finds the pipe, or this thread sees the refusal.
        std::lock_guard lock(bridge->lock);
        bridge->pipe = pipe;
        rejected = bridge->rejected;
    }
    if (!pipe) {
        if (feed)
            feed->stop();
        return nullptr;
    }
    if (rejected)
        pipe->terminate();
    if (!feed)
        return pipe;
    // The feed's callback ends the encoder but holds it weakly, so the feed does not keep alive a
    // pipe that everyone else has let go.
    std::weak_ptr<PublishPipe> weakPipe = pipe;
    feed->start(5, [weakPipe] {
        if (auto encoder = weakPipe.lock())
            encoder->terminate();
    });
    return std::make_shared<AudioEncoderPipe>(pipe, feed);
}

// Callers hold m_lock, as m_forwarders changes here. The forwarder is started before it is
// subscribed, so the first delivery finds it running. The relay holds it only weakly; m_forwarders
// is what keeps it alive.
void SimulcastSession::add(const DestinationTarget& target)
{
    const std::string id = target.id;
    auto forwarder = std::make_shared<DestinationForwarder>(target, m_plan.program, m_queueLimit, m_readyDelay,
        m_stallAfter, m_maxRetries, m_clock, m_sleep,
        [this, id](std::function<bool()> when) { m_relay.rejoin(id, when); }, m_forwarderLaunch);
    forwarder->start();
    std::weak_ptr<DestinationForwarder> weak = forwarder;
    (void)m_relay.subscribe(id, [weak](const FLVDelivery& delivery) {
        if (auto receiver = weak.lock())
            receiver->receive(delivery);
    });
    m_forwarders[id] = forwarder;
}

// A second call while running does nothing. m_running has to be set before m_encoder->start(),
// because launchEncoder takes a false value for a stop and would leave that launch uncounted.
void SimulcastSession::start()
{
    {
        std::lock_guard lock(m_lock);
        if (m_running)
            return;
        m_running = true;
        std::string names;
        for (const auto& target : m_targets)
            if (m_enabled.contains(target.id) && !m_refused.contains(target.id)) {
                add(target);
                names += (names.empty() ? "" : ", ") + target.description();
            }
        Log::write("Live: going live to " + (names.empty() ? std::string("no destination") : names) + ".");
    }
    m_programWatch->start(m_microphoneSelected);
    m_encoder->start();
    if (m_healthFile) {
        // The timer holds the session only weakly and lets go of it before each wait, so a session
        // dropped by its owners is not kept alive for another second.
        std::weak_ptr<SimulcastSession> weak = weak_from_this();
        std::jthread timer([weak](std::stop_token stop) {
            while (!stop.stop_requested()) {
                {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->healthTick();
                }
                std::mutex sleeper;
                std::unique_lock lock(sleeper);
                // The predicate is always false, so the wait ends after a second or at once when a
                // stop is requested.
                std::condition_variable_any().wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
            }
        });
        // A stop may have run since m_running was set; the timer is then ended instead of stored.
        // lock is declared after timer and so is released before timer's destructor joins the
        // thread, whose tick needs m_lock itself.
        std::lock_guard lock(m_lock);
        if (m_running)
            m_healthTimer = std::move(timer);
        else
            timer.request_stop();
    }
}

// m_mirrorLock is held from the running test to the end of the write, and stop takes it only after
// clearing m_running, so no tick can write the file again after stop has closed it. m_mirrorLock
// is taken before m_lock. A successful write clears the earlier failure text.
void SimulcastSession::healthTick()
{
    std::lock_guard mirror(m_mirrorLock);
    if (!isRunning()) {
        m_healthFile->stop();
        return;
    }
    const auto current = snapshot();
    std::string failure;
    try {
        m_healthFile->write(current);
    } catch (...) {
        failure = "Live health could not be saved for CLI and MCP.";
    }
    std::lock_guard lock(m_lock);
    m_snapshotFailure = failure;
}

// May be called again, and the destructor does so. Forwarders and timer are taken out under m_lock
// but stopped after its release, so other calls are not held up meanwhile. timer is declared ahead
// of the locks and is therefore joined last, when a tick in progress can get both of them.
void SimulcastSession::stop(const std::optional<LiveHealthSnapshot>& terminal)
{
    std::vector<std::shared_ptr<DestinationForwarder>> taken;
    std::jthread timer;
    bool wasRunning = false;
    {
        std::lock_guard lock(m_lock);
        m_terminalSnapshot = terminal;
        wasRunning = m_running;
        m_running = false;
        timer = std::move(m_healthTimer);
        for (auto& [id, forwarder] : m_forwarders) {
            m_relay.unsubscribe(id);
            taken.push_back(forwarder);
        }
        m_forwarders.clear();
    }
    if (timer.joinable()) {
        timer.request_stop();
        // The timer may hold the last reference for a moment, so the destructor and this stop can
        // run on its own thread. A thread cannot join itself, so it is detached.
        if (timer.get_id() == std::this_thread::get_id())
            timer.detach();
    }
    for (auto& forwarder : taken)
        forwarder->stop();
    // Read before m_encoder->stop(); afterwards an encoder that had failed could not be told from
    // one stopped here.
    const bool endedItself = !m_encoder->isRunning();
    m_encoder->stop();
    m_audioSource.stop();
    m_programWatch->stop();
    // Only the call that really ended the session writes to the log, not a later repeat.
    if (wasRunning) {
        const std::string reason = lastEncoderFailure();
        Log::write(endedItself && !reason.empty() ? "Live: the session ended: " + Publisher::redact(reason)
                                                  : std::string("Live: the session was stopped."));
    }
    std::lock_guard mirror(m_mirrorLock);
    if (m_healthFile)
        m_healthFile->stop();
}

// The snapshot has to be taken first, because once m_running is false it no longer reports an
// encoder failure. It is kept as the final state only if there was one.
void SimulcastSession::stopAfterFailure()
{
    const auto current = snapshot();
    stop(current.encoder.failure ? std::optional<LiveHealthSnapshot>(current) : std::nullopt);
}

// Replaces the destination's forwarder with a new one. The old one is unsubscribed and stopped
// first, because both use the same id in the relay. False means nothing was changed: the session
// is not running, or the id is unknown, off or refused.
bool SimulcastSession::retry(const std::string& id)
{
    std::lock_guard lock(m_lock);
    if (!m_running || !m_enabled.contains(id) || m_refused.contains(id))
        return false;
    const auto target = std::find_if(m_targets.begin(), m_targets.end(), [&](const auto& t) { return t.id == id; });
    if (target == m_targets.end())
        return false;
    m_relay.unsubscribe(id);
    if (auto found = m_forwarders.find(id); found != m_forwarders.end()) {
        found->second->stop();
        m_forwarders.erase(found);
    }
    add(*target);
    return true;
}

// Reads only the plan and the picture size, so refusal() can call it without m_lock. The rest is
// decided by planning a simulcast for this one target and looking up its refusal.
std::string SimulcastSession::refusalLocked(const DestinationTarget& target) const
{
    // The profile was fixed when the session was planned. A session planned for RTMP alone encodes
    // high, so a WHIP destination cannot join it later.
    if (target.kind == DestinationTarget::Kind::whip && !m_plan.baseline)
        return whipRefusal;
    const auto single = Publisher::planSimulcast({target}, m_width, m_height, m_plan.fps, false, m_plan.program,
        m_plan.protocolsText, m_plan.versionText, m_plan.encodersText, std::string(LiveAudioFeed::inputToken),
        m_plan.muxersText);
    const auto found = single.refusals.find(target.id);
    return found == single.refusals.end() ? std::string() : found->second;
}

std::string SimulcastSession::refusal(const DestinationTarget& target) const
{
    return refusalLocked(target);
}

// An empty string means success. Turning on checks the address again and clears an old refusal; in
// a stopped session it changes only the sets that start reads. Turning on a destination that
// already has a forwarder leaves that one running.
std::string SimulcastSession::setEnabled(const std::string& id, bool on)
{
    std::shared_ptr<DestinationForwarder> taken;
    {
        std::lock_guard lock(m_lock);
        const auto target = std::find_if(m_targets.begin(), m_targets.end(), [&](const auto& t) { return t.id == id; });
        if (target == m_targets.end())
            return "Save this destination before starting the session.";
        if (on) {
            if (auto refused = refusalLocked(*target); !refused.empty())
                return refused;
            m_refused.erase(id);
            m_enabled.insert(id);
            if (m_running && !m_forwarders.contains(id))
                add(*target);
            return "";
        }
        m_enabled.erase(id);
        if (auto found = m_forwarders.find(id); found != m_forwarders.end()) {
            taken = found->second;
            m_forwarders.erase(found);
        }
        m_relay.unsubscribe(id);
    }
    // Stopped after m_lock is released, so health and the other readers do not wait for the
    // forwarder to end.
    if (taken)
        taken->stop();
    return "";
}

// Saves a changed or new target. An enabled one is checked first, and a refusal leaves the old one
// in use; a disabled one is stored unchecked, since setEnabled checks it when it is turned on. In
// a running session an enabled target gets a new forwarder, because the old one was built with the
// former address.
std::string SimulcastSession::updateTarget(const DestinationTarget& target)
{
    std::lock_guard lock(m_lock);
    const bool enabled = m_enabled.contains(target.id);
    if (enabled) {
        if (auto refused = refusalLocked(target); !refused.empty())
            return refused;
    }
    m_refused.erase(target.id);
    const auto found = std::find_if(m_targets.begin(), m_targets.end(), [&](const auto& t) { return t.id == target.id; });
    if (found == m_targets.end())
        m_targets.push_back(target);
    else
        *found = target;
    if (enabled && m_running) {
        m_relay.unsubscribe(target.id);
        if (auto forwarder = m_forwarders.find(target.id); forwarder != m_forwarders.end()) {
            forwarder->second->stop();
            m_forwarders.erase(forwarder);
        }
        add(target);
    }
    return "";
}

bool SimulcastSession::encoderEnded() const
{
    return !m_encoder->started() || m_encoder->cancelled();
}

// The caller holds m_lock. Later rules override earlier ones: the forwarder's own health, then a
// refusal, then an ended encoder, without which no enabled destination can be live. For a repeated
// id the first target counts.
std::map<std::string, DestinationHealth> SimulcastSession::healthLocked() const
{
    std::map<std::string, DestinationHealth> result;
    const bool ended = encoderEnded();
    for (const auto& target : m_targets) {
        if (result.contains(target.id))
            continue;
        const auto forwarder = m_forwarders.find(target.id);
        DestinationHealth health = forwarder == m_forwarders.end() ? DestinationHealth::idle() : forwarder->second->health();
        if (m_running) {
            const bool enabled = m_enabled.contains(target.id);
            if (const auto refused = m_refused.find(target.id); enabled && refused != m_refused.end())
                health = DestinationHealth::down(refused->second);
            if (ended && enabled)
                health = DestinationHealth::down("Program encoder stopped.");
        }
        result[target.id] = health;
    }
    return result;
}

std::map<std::string, DestinationHealth> SimulcastSession::health() const
{
    std::lock_guard lock(m_lock);
    return healthLocked();
}

std::map<std::string, DestinationStats> SimulcastSession::stats() const
{
    std::lock_guard lock(m_lock);
    std::map<std::string, DestinationStats> result;
    for (const auto& [id, forwarder] : m_forwarders)
        result[id] = forwarder->stats();
    return result;
}

// After a failure the snapshot saved by stop is returned unchanged. Otherwise m_lock is released
// before targets(), health() and stats(), which each take it again, so the parts are read one
// after another and may differ by a moment.
LiveHealthSnapshot SimulcastSession::snapshot() const
{
    bool running = false;
    {
        std::lock_guard lock(m_lock);
        if (m_terminalSnapshot)
            return *m_terminalSnapshot;
        running = m_running;
    }
    std::optional<std::string> encoderFailure;
    if (running && encoderEnded()) {
        const std::string text = message();
        encoderFailure = text.empty() ? "Program encoder stopped." : text;
    }
    return LiveHealthSnapshot(m_clock.wallNow(), m_encoder->label(), m_encoder->missedFrames(), m_encoder->retryCount(),
        m_programWatch->health(), targets(), health(), stats(), encoderFailure);
}

bool SimulcastSession::append(std::string_view bgra, int width, int height)
{
    return m_encoder->append(bgra, width, height);
}

bool SimulcastSession::appendCaptured(std::string_view bgra, int width, int height, std::optional<double> capturedAt)
{
    return m_encoder->appendCaptured(bgra, width, height, capturedAt);
}

void SimulcastSession::appendMicrophone(const MicAudioBuffer& buffer)
{
    m_audioSource.appendMicrophone(buffer);
}

void SimulcastSession::watchProgramFrame(std::string_view bgra, bool liveScreen)
{
    m_programWatch->frame(ProgramWatch::fingerprint(bgra), liveScreen);
}

void SimulcastSession::watchProgramAudio(std::span<const float> samples, double sampleRate)
{
    m_programWatch->audio(samples, sampleRate);
}

// encoderEnded is asked only after m_lock is released. An encoder that gave up makes this false
// even while m_running is still true.
bool SimulcastSession::isRunning() const
{
    bool running = false;
    {
        std::lock_guard lock(m_lock);
        running = m_running;
    }
    return running && !encoderEnded();
}

// One live destination is enough, provided that the encoder itself is ready.
bool SimulcastSession::ready() const
{
    if (!m_encoder->ready())
        return false;
    const auto all = health();
    return std::any_of(all.begin(), all.end(),
        [](const auto& entry) { return entry.second.state == DestinationHealth::State::live; });
}

std::string SimulcastSession::label() const
{
    if (!isRunning())
        return "Idle";
    // Recognised by the opening word of the encoder's label, so a change to that text would also
    // change what is shown here.
    if (auto encoderLabel = m_encoder->label(); encoderLabel.starts_with("Reconnecting"))
        return encoderLabel;
    std::size_t enabled = 0;
    std::map<std::string, DestinationHealth> all;
    {
        std::lock_guard lock(m_lock);
        // The count and the health are taken under one lock, so the two numbers belong together. A
        // refused destination that is enabled still counts: one live out of two enabled gives
        // "LIVE · 1 of 2".
        enabled = m_enabled.size();
        all = healthLocked();
    }
    std::size_t live = 0;
    bool connecting = false;
    for (const auto& [id, health] : all) {
        live += health.state == DestinationHealth::State::live;
        connecting = connecting || health.state == DestinationHealth::State::connecting
            || health.state == DestinationHealth::State::reconnecting;
    }
    if (live > 0)
        return "LIVE \u00B7 " + std::to_string(live) + " of " + std::to_string(enabled);
    if (connecting)
        return "Connecting";
    return "Down on every destination";
}

// The sound source is asked first, because its failure can be what ended the encoder, whose own
// text would then name only the consequence.
std::string SimulcastSession::message() const
{
    if (auto text = m_audioSource.failure(); !text.empty())
        return text;
    return m_encoder->message();
}

std::string SimulcastSession::failure() const
{
    if (auto text = m_audioSource.failure(); !text.empty())
        return text;
    return m_encoder->failure();
}

std::int64_t SimulcastSession::frames() const
{
    return m_encoder->frames();
}

std::vector<DestinationTarget> SimulcastSession::targets() const
{
    std::lock_guard lock(m_lock);
    return m_targets;
}

std::set<std::string> SimulcastSession::enabledIDs() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}

std::string SimulcastSession::snapshotFailure() const
{
    std::lock_guard lock(m_lock);
    return m_snapshotFailure;
}

// The first launch is not a restart, and before it the count would be -1, hence the floor of 0.
int SimulcastSession::encoderRelaunchCount() const
{
    std::lock_guard lock(m_diagnosticsLock);
    return std::max(m_launches - 1, 0);
}

// The sound source's present failure comes first, then the one kept at an earlier launch, then the
// encoder's own. The middle step keeps a reason available after a restart has replaced the feed.
std::string SimulcastSession::lastEncoderFailure() const
{
    if (auto text = m_audioSource.failure(); !text.empty())
        return text;
    {
        std::lock_guard lock(m_diagnosticsLock);
        if (!m_diagnosticsFailure.empty())
            return m_diagnosticsFailure;
    }
    return m_encoder->failure();
}

// Counts for the present forwarder only, since retry and updateTarget put a new one in its place.
// An id without a forwarder gives 0.
std::int64_t SimulcastSession::droppedTags(const std::string& id) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_forwarders.find(id);
    return found == m_forwarders.end() ? 0 : found->second->droppedTags();
}

} // namespace ostrel
