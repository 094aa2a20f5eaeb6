/*
 * Keeps one window's live state current. A timer drives a pass that reads the compositor and its
 * session, decides whether the output is on, off or has just ended on its own, and copies health,
 * statistics and alerts into members that views read after changed(). Stored files are read in the
 * background and handed back to the main thread, where a generation number decides whether the
 * result still counts. show() must bind the chat before the first pass, since the passes sync it.
 */
#include "Pages/Live/GoLivePageModel.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Composite/ProgramCommentCard.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Home/LegacyPaths.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/Chat/LiveChatStore.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Live/LiveAlerts.hpp"
#include "Live/LiveText.hpp"
#include "Live/LiveSecretStore.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Support/Log.hpp"
#include "Support/NotificationCenter.hpp"

#include <QPointer>
#include <QTimer>

namespace ostrel {

GoLivePageModel::GoLivePageModel(WindowStudio studio, std::string windowID, Services services,
    QObject* parent)
    : QObject(parent)
    , m_studio(std::move(studio))
    , m_windowID(std::move(windowID))
    , m_services(std::move(services))
    , m_timer(new QTimer(this))
{
    // A steady clock by default, so the on-air time and the measured frame rate do not jump when
    // the system time is changed.
    if (!m_services.now)
        m_services.now = [] { return std::chrono::steady_clock::now(); };
    m_timer->setInterval(passMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &GoLivePageModel::refreshPass);
    observeSignIn();
}

GoLivePageModel::~GoLivePageModel()
{
    // The session outlives the page: its handler must not reach a destroyed model.
    if (m_chat)
        m_chat->setOnChange({});
    if (m_services.notifications && m_signInObserver)
        m_services.notifications->removeObserver(m_signInObserver);
}

void GoLivePageModel::show()
{
    m_shown = true;
    bindChat();
    // Once per model, so the older destination is not moved again each time the page is shown.
    if (!m_streamLoaded) {
        m_streamLoaded = true;
        readStored(/*migrate=*/true);
    }
    // Zero makes the pass below a reading one, so a page that returns re-reads its files at once.
    // On the first visit the migrating read is already under way and that pass starts no second
    // one.
    m_tickCounter = 0;
    refreshPass();
    m_timer->start();
}

void GoLivePageModel::leave()
{
    m_shown = false;
    m_timer->stop();
    if (m_chat && !m_studio.preview->compositor().isPublishing())
        m_chat->stopAll();
}

void GoLivePageModel::bindChat()
{
    // The window's preview owns its compositor for the window's life: a reference that shares the
    // preview's ownership is released with the window, which is what the chat store watches for.
    const std::shared_ptr<Compositor> compositor(m_studio.preview, &m_studio.preview->compositor());
    m_chat = m_services.chatStore.session(compositor, m_services.home);
    // The handler is stored inside the chat session, so a strong pointer to the session would keep
    // it alive through itself, and one to the compositor would hold the window's preview after the
    // window is gone.
    const std::weak_ptr<Compositor> weakCompositor = compositor;
    const std::weak_ptr<ChatSession> weakChat = m_chat;
    const QPointer<GoLivePageModel> self(this);
    // The card is handed on only when it changes: the compositor takes it under the lock its
    // drawing holds, which a busy chat would otherwise wait for on every message.
    m_chat->setOnChange([weakCompositor, weakChat, self, handed = std::optional<std::optional<ProgramCommentCard>>()]() mutable {
        const auto owner = weakCompositor.lock();
        if (!owner)
            return;
        // Stays empty when no message is on program or the chat session is gone.
        std::optional<ProgramCommentCard> card;
        if (const auto chat = weakChat.lock())
            if (const auto message = chat->inbox().onProgram())
                card = ProgramCommentCard {message->author, message->text, message->platform};
        if (handed != card) {
            owner->setProgramComment(card);
            handed = card;
        }
        if (self)
            emit self->chatChanged();
    });
}

void GoLivePageModel::refreshPass()
{
    // With reloadEvery at 8, passes 0, 8 and 16 read the files, about every eight seconds.
    if (m_tickCounter % reloadEvery == 0)
        readStored(/*migrate=*/false);
    const DisplayPreview::LiveDelivery delivery = m_studio.preview->refreshLiveDelivery();
    if (delivery.wasPublishing != delivery.isPublishing)
        m_services.changes.noteLiveChanged();
    Compositor& compositor = m_studio.preview->compositor();
    const auto running = session();
    // Three cases: publishing now, off air before and now, and the pass that finds publishing true
    // before and false now. Only the last one writes the ended message and gives the captures
    // back.
    if (delivery.isPublishing) {
        m_liveLabel = compositor.publishLabel();
        // A session has its own remembered start. Any other publisher is timed from the first pass
        // that saw it, which is why an existing value is left alone.
        if (running)
            m_liveSince = LiveAlerts::onAirSince(running, m_services.now());
        else if (!m_liveSince)
            m_liveSince = m_services.now();
    } else if (!delivery.wasPublishing) {
        m_liveLabel = m_status.label();
        m_liveSince.reset();
    } else {
        // The session ended on its own: its alerts stay (the watchdog raises "Go Live stopped: …"
        // on its next look) and the reason leads the page.
        m_liveLabel = "Idle";
        m_liveSince.reset();
        // m_watchdogAlerts still holds the previous pass's alerts here. They must be kept before
        // the assignment further down, which falls back to m_endedAlerts once no session runs.
        m_endedAlerts = m_watchdogAlerts;
        const bool recording = m_services.captures.savesLiveProgram(m_windowID);
        std::string stopped = delivery.ended.empty() ? std::string("The stream stopped.")
                                                     : "Go Live stopped: " + LiveText::sentence(delivery.ended);
        // A take that is still recording needs the capture and its framing, so both are given back
        // only when nothing records. With no reason given, the message then reads "The stream
        // stopped. The local take is still recording."
        if (!recording) {
            m_studio.preview->releaseCaptureDelivery();
            m_services.looks.applyRememberedFrame(m_studio.preview.get());
            m_message = std::move(stopped);
        } else {
            m_message = stopped.append(" The local take is still recording.");
        }
    }
    m_destinationHealth = running ? running->health() : std::map<std::string, DestinationHealth> {};
    m_destinationStats = running ? running->stats() : std::map<std::string, DestinationStats> {};
    m_programHealth = running ? running->programHealth() : ProgramHealth {};
    m_watchdogAlerts = running ? LiveAlerts::of(running.get()) : m_endedAlerts;
    followEncoder(running, delivery.isPublishing);
    if (m_chat && m_destinationsRead)
        m_chat->sync(m_presets, m_destinationHealth, compositor.isPublishing());
    ++m_tickCounter;
    emit changed();
}

// Works out the fresh frame rate from the difference between two passes. A count of 300 followed
// one second later by 330 gives 30 a second; the first pass of a session only stores its sample.
void GoLivePageModel::followEncoder(const std::shared_ptr<SimulcastSession>& running, bool publishing)
{
    if (running)
        m_lastSession = running;
    // A session that ended on its own is still read: its last restarts count too.
    if (!running && m_lastSession)
        m_encoderRestarts = m_lastSession->encoderRelaunchCount();
    // Dropping the sample off air keeps the next session from being measured against the counts of
    // the last one.
    if (!running || !publishing) {
        m_measuredFramesPerSecond.reset();
        m_rateSample.reset();
        return;
    }
    m_encoderRestarts = running->encoderRelaunchCount();
    // Pictures that reached the encoder fresh, not the repeats it sends when none came in time.
    const RateSample sample {m_services.now(), running->frames() - running->missedFrames()};
    if (m_rateSample) {
        const double seconds = std::chrono::duration<double>(sample.at - m_rateSample->at).count();
        // Too short a gap gives a jumpy rate. The older sample stays as the base: a pass after 0.2
        // s is ignored, and one at 1.2 s divides by the full 1.2 s.
        if (seconds < 0.5)
            return;
        // A count lower than the last sample reads as 0, not as a negative rate.
        m_measuredFramesPerSecond = std::max(0.0, double(sample.frames - m_rateSample->frames) / seconds);
    }
    m_rateSample = sample;
}

namespace {

struct GoLiveStoredRead {
    GoLiveStatus status;
    std::vector<StreamPresetRecord> presets;
    std::string problem;
};

// Runs on the main thread for reload() and in the background for readStored(), so it takes all it
// needs as arguments and touches no model. A destinations file that fails to load gives an empty
// list and the error's text, while the stream status is still returned.
GoLiveStoredRead readGoLiveStored(const LegacyPaths& paths, const FileManager& fileManager)
{
    GoLiveStoredRead read;
    read.status = GoLiveStatus::load(paths.studioStateFile(), fileManager);
    try {
        read.presets = StreamPresetEdit::load(paths.streamPresetsFile());
    } catch (const std::exception& error) {
        read.problem = error.what();
    }
    return read;
}

} // namespace

void GoLivePageModel::reload()
{
    // Outdates a background read under way. If that read was number 4, this makes the count 5, and
    // its answer is dropped on landing because 4 is no longer current.
    ++m_readGeneration;
    auto read = readGoLiveStored(LegacyPaths {m_services.home}, m_services.fileManager);
    applyStored(std::move(read.status), std::move(read.presets), std::move(read.problem));
}

void GoLivePageModel::readStored(bool migrate)
{
    // A move is never skipped; a pass's read waits for the one under way.
    if (m_reading && !migrate)
        return;
    m_reading = true;
    const int generation = ++m_readGeneration;
    const LegacyPaths paths {m_services.home};
    const QPointer<GoLivePageModel> self(this);
    MainExecutor& main = m_services.main;
    const FileManager& files = m_services.fileManager;
    // Null means no move, so the ordinary passes never touch the Keychain.
    Keychain* keychain = migrate ? &m_services.keychain : nullptr;
    m_services.background.launch([self, &main, &files, paths, keychain, generation] {
        std::string moved;
        // The move comes before the read so that the list read below already includes the moved
        // destination.
        if (keychain) {
            KeychainLiveSecret legacy(*keychain, "live-stream-key");
            moved = DestinationSecrets::migrateLegacy(paths.streamPresetsFile(), paths.liveEndpointFile(), legacy,
                DestinationSecrets::keychain(*keychain)).message;
        }
        auto read = readGoLiveStored(paths, files);
        main.post([self, generation, moved = std::move(moved), read = std::move(read)]() mutable {
            if (!self || generation != self->m_readGeneration)
                return;
            if (!moved.empty())
                self->m_message = std::move(moved);
            self->applyStored(std::move(read.status), std::move(read.presets), std::move(read.problem));
            // The chat gets the fresh list in the same turn and need not wait for the next pass.
            if (self->m_chat)
                self->m_chat->sync(self->m_presets, self->m_destinationHealth,
                    self->m_studio.preview->compositor().isPublishing());
            emit self->changed();
        });
    });
}

void GoLivePageModel::applyStored(GoLiveStatus status, std::vector<StreamPresetRecord> presets, std::string problem)
{
    // A dropped read never gets here, but the newer read that outdated it does and clears the
    // flag, so later passes can read again.
    m_reading = false;
    m_destinationsRead = true;
    m_status = std::move(status);
    // The stored message only fills a gap; one the page has already set stays.
    if (m_message.empty())
        m_message = m_status.message;
    m_presets = std::move(presets);
    // A destinations file the page cannot use is said once in the log too, as the library does.
    if (!problem.empty() && problem != m_presetProblem)
        Log::write("Live: " + problem);
    m_presetProblem = std::move(problem);
}

void GoLivePageModel::setMessage(std::string message)
{
    m_message = std::move(message);
    emit changed();
}

// Null when nothing publishes or when the publisher is of another kind, so callers test it first.
// The shared pointer keeps the session alive while a caller works with it.
std::shared_ptr<SimulcastSession> GoLivePageModel::session() const
{
    return std::dynamic_pointer_cast<SimulcastSession>(m_studio.preview->compositor().publisher());
}

} // namespace ostrel
