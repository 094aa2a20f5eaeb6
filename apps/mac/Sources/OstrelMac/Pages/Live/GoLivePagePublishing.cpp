// The go-live page's start and stop: the sentence of what it sends, the checks that allow a start,
// one target per saved destination, the plan made off the main thread, the session handed to the
// compositor with its live take, alerts and chat, the ready wait, the restart from an alert, and
// the stop. Late plans and waits of a start that was stopped or superseded drop by generation.
#include "Pages/Live/GoLivePageModel.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/StreamDestination.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/LiveAudioFeed.hpp"
#include "Live/LiveHealthSnapshot.hpp"
#include "Live/LiveSecretStore.hpp"
#include "Live/LiveWatchdog.hpp"
#include "Live/Publisher.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/OutputSizeMath.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace ostrel {

namespace {

// Shown both as the refusal in startPublish and as the button help, so the two stay word for word
// the same.
constexpr const char* alreadyRunning = "a stream is already running. Stop it before starting another.";

bool hasHost(const std::string& url)
{
    return !QUrl(QString::fromStdString(url)).host().isEmpty();
}

// Gates the button and its help only. startPublish selects on the enabled flag alone, so an
// enabled record without a host still reaches the planner beside the others.
bool goesLive(const StreamPresetRecord& record)
{
    return record.enabled && hasHost(record.url);
}

// Keeps an unset variable (nullopt) apart from one set to empty text, and copies the value because
// a later change to the environment may invalidate the pointer getenv returns.
std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

// Gathers three places for Publisher to search: the FFMPEG_PATH override, the application's own
// directory and PATH. The directory is asked for only once a QCoreApplication exists, since Qt
// cannot work it out before that. An empty result means that no program was found, as ffmpegLine
// shows.
std::string GoLivePageModel::ffmpegPath()
{
    std::optional<std::string> exeDirectory;
    if (QCoreApplication::instance() && !QCoreApplication::applicationDirPath().isEmpty())
        exeDirectory = QCoreApplication::applicationDirPath().toStdString();
    return Publisher::ffmpegProgram(environment("FFMPEG_PATH"), exeDirectory, environment("PATH").value_or(""));
}

std::string GoLivePageModel::ffmpegLine()
{
    const std::string path = ffmpegPath();
    return path.empty() ? std::string("ffmpeg was not found.") : "ffmpeg is " + path + ".";
}

std::filesystem::path GoLivePageModel::presetsFile() const
{
    return LegacyPaths {m_services.home}.streamPresetsFile();
}

// Each destination has its own keychain entry, named by prefix and id: id "a1" is read from
// "live-stream-key.a1". A changed prefix or record id would no longer find the key saved under the
// old name.
std::string GoLivePageModel::storedKey(const std::string& id) const
{
    return KeychainLiveSecret(m_services.keychain, "live-stream-key." + id).load();
}

int GoLivePageModel::maxRetries() const
{
    const long long stored = m_services.defaults.integerValue(LiveWatchdogSettings::retriesKey, 5);
    // The clamp runs on the wide type before the cast to int, so a huge stored number ends as 20
    // instead of wrapping. A stored 0 becomes 1.
    return int(std::clamp<long long>(stored, 1, 20));
}

void GoLivePageModel::setMaxRetries(int value)
{
    // Clamped on writing as well as on reading, so 50 is stored as 20. beginPublish reads the
    // limit when it builds a session's options.
    m_services.defaults.setValue(LiveWatchdogSettings::retriesKey, std::clamp(value, 1, 20));
    emit changed();
}

std::string GoLivePageModel::sendingLine() const
{
    // Holds pointers into m_presets, so it must not outlive this call or any change to that list.
    std::vector<const StreamPresetRecord*> enabled;
    for (const auto& record : m_presets)
        if (record.enabled)
            enabled.push_back(&record);
    if (m_studio.preview->compositor().isPublishing()) {
        std::string names;
        int live = 0;
        for (const auto* record : enabled) {
            // While on air, only destinations whose health says live are counted and named; one
            // without a health entry yet is skipped. With A, B and C enabled and B down, the line
            // reads "Live to 2 of 3 · A, C".
            const auto health = m_destinationHealth.find(record->id);
            if (health == m_destinationHealth.end() || health->second.state != DestinationHealth::State::live)
                continue;
            // The post-increment tests the count before raising it, so the first name gets no
            // comma in front.
            names += (live++ ? ", " : "") + record->name;
        }
        return "Live to " + std::to_string(live) + " of " + std::to_string(enabled.size()) + " \u00B7 " + names;
    }
    if (enabled.empty())
        return "Turn on a destination";
    if (enabled.size() == 1)
        return "Ready for 1 destination";
    return "Ready for " + std::to_string(enabled.size()) + " destinations";
}

bool GoLivePageModel::startDisabled() const
{
    const Compositor& compositor = m_studio.preview->compositor();
    // A recording that is merely running does not block a start, because the stream can go out
    // beside it. One that is still being finished does.
    if (m_starting || compositor.isPublishing() || compositor.isFinishingRecording())
        return true;
    return std::none_of(m_presets.begin(), m_presets.end(), goesLive);
}

std::string GoLivePageModel::startHelp() const
{
    const Compositor& compositor = m_studio.preview->compositor();
    // The first match wins, so the order decides the text: a live take held by this window is
    // described before an ordinary recording, and that before a start in progress.
    if (m_services.captures.savesLiveProgram(m_windowID))
        return "The stream stopped. The local take records on until you stop the recording.";
    if (compositor.isRecording())
        return "Start publishes the composed picture while the recording keeps saving.";
    if (m_starting || compositor.isPublishing())
        return alreadyRunning;
    if (std::any_of(m_presets.begin(), m_presets.end(), goesLive))
        return "Start publishes the composed picture and saves that picture as a take.";
    return "Turn on a destination to go live.";
}

bool GoLivePageModel::buttonStops() const
{
    // Stop stays on offer after the stream has ended while its local take records on, since
    // nothing else here would end that take. Once a Stop is already saving the take, the second
    // condition no longer holds.
    return m_studio.preview->compositor().isPublishing()
        || (!m_savingTake && m_services.captures.savesLiveProgram(m_windowID));
}

std::string GoLivePageModel::buttonHelp() const
{
    const bool publishing = m_studio.preview->compositor().isPublishing();
    // A Stop's save in flight: neither a stream nor a take runs on, and the button waits for it.
    if (m_savingTake)
        return "Saving the live take.";
    if (buttonStops() && m_services.captures.savesLiveProgram(m_windowID))
        return "Stop ends the stream and saves the local take.";
    // Reached when this window holds no live take, as when beginPublish went on air beside a
    // recording that was already running.
    if (publishing)
        return "Stop ends the publish.";
    return startHelp();
}

// Builds two addresses from one record: a redacted one for display and the publish address with
// the stream key joined to it. Only the redacted one is fit to show or log. The calls can throw on
// a bad address, which makeTargets turns into a refusal for that destination.
DestinationTarget GoLivePageModel::makeTarget(const StreamPresetRecord& record) const
{
    const std::string key = storedKey(record.id);
    // An empty stored key is passed as nullopt, so "no key" is never mistaken for a key of empty
    // text.
    const std::string publishURL
        = Publisher::appendStreamKey(record.url, key.empty() ? std::nullopt : std::optional<std::string>(key));
    return DestinationTarget(record.id, record.name, record.platform,
        redactDestination(Publisher::whipEndpoint(record.url).url), publishURL,
        record.url.starts_with("http") ? DestinationTarget::Kind::whip : DestinationTarget::Kind::rtmp);
}

// Gives one target per record in list order, disabled ones included, because the session takes the
// full list and the enabled ids separately.
std::vector<DestinationTarget> GoLivePageModel::makeTargets()
{
    std::vector<DestinationTarget> targets;
    for (const auto& record : m_presets) {
        try {
            targets.push_back(makeTarget(record));
        } catch (const std::exception&) {
            // One bad destination must not stop the others. The failed push added nothing, so the
            // stand-by target below keeps the count at one per record, with an empty publish
            // address and the reason filed under its id.
            m_refusals[record.id] = "Check this destination's address and stream key.";
            targets.emplace_back(record.id, record.name, record.platform,
                redactDestination(Publisher::whipEndpoint(record.url).url), std::string(),
                record.url.starts_with("http") ? DestinationTarget::Kind::whip : DestinationTarget::Kind::rtmp);
        }
    }
    return targets;
}

// Runs in three stages: checks on the main thread, planning in the background, then beginPublish
// on the main thread again. restart passes the ended session's targets and ids; without them both
// come from the current presets. m_starting stays set from here until finishStart, a refusal in
// beginPublish or stopPublish clears it.
void GoLivePageModel::startPublish(std::optional<std::vector<DestinationTarget>> retryTargets,
    std::optional<std::set<std::string>> retryEnabledIDs)
{
    Compositor& compositor = m_studio.preview->compositor();
    if (m_starting || compositor.isPublishing()) {
        setMessage(alreadyRunning);
        return;
    }
    if (compositor.isFinishingRecording()) {
        setMessage("The last take is still saving.");
        return;
    }
    // Retried targets already carry their publish addresses, so a restart does not read the
    // keychain again.
    std::vector<DestinationTarget> targets = retryTargets ? std::move(*retryTargets) : makeTargets();
    std::set<std::string> enabledIDs;
    if (retryEnabledIDs)
        enabledIDs = std::move(*retryEnabledIDs);
    else
        for (const auto& record : m_presets)
            if (record.enabled)
                enabledIDs.insert(record.id);
    // The plan covers the enabled targets only. With a, b and c saved and b off, a and c are
    // planned, while all three still go to the session.
    std::vector<DestinationTarget> selected;
    for (const auto& target : targets)
        if (enabledIDs.contains(target.id))
            selected.push_back(target);
    if (selected.empty()) {
        setMessage("Turn on a destination to go live.");
        return;
    }
    m_endedAlerts.reset();
    m_lastSession.reset();
    m_encoderRestarts = 0;
    // Raised only after every check has passed, so a refused start leaves the earlier generation
    // valid. The background work carries this number and compares it when it returns.
    const int generation = ++m_publishGeneration;
    m_starting = true;
    m_message = "Starting the stream.";

    const std::int64_t longEdge = OutputPicks::longEdge(compositor.outputPick());
    // The size is fixed here, before planning, and the same width and height travel to both the
    // encoder plan and the session, which must agree on the frame.
    const auto size = OutputSizeMath::delivered(m_studio.preview->sourceWidth(), m_studio.preview->sourceHeight(),
        longEdge, compositor.framePicture());
    const int width = int(size.width);
    const int height = int(size.height);
    const RecordPace pace = compositor.recordPace();
    // Any rate other than fps60 is sent at 30.
    const int fps = pace.rate == RecordRate::fps60 ? 60 : 30;
    const bool high = pace.quality == RecordQuality::high;
    const std::string program = ffmpegPath();
    auto command = m_services.command;
    if (!command)
        command = [](const std::string& name, const std::vector<std::string>& arguments) {
            return Publisher::commandText(name, arguments);
        };
    // The worker only carries this pointer. It is tested and followed on the main thread, where
    // the page lives, because a QPointer check on another thread could race with the page's
    // destruction. The executor is held by reference and must outlive the task.
    const QPointer<GoLivePageModel> self(this);
    MainExecutor& main = m_services.main;
    m_services.background.launch([self, &main, command, program, selected, targets, enabledIDs, generation, width,
                                     height, fps, high] {
        // Each query runs the program and waits for its text, which would freeze the window if
        // done on the main thread.
        const std::string protocols = command(program, {"-hide_banner", "-protocols"});
        const std::string version = command(program, {"-hide_banner", "-version"});
        const std::string encoders = command(program, {"-hide_banner", "-encoders"});
        const std::string muxers = command(program, {"-hide_banner", "-muxers"});
        auto plan = std::make_shared<SimulcastPlan>(Publisher::planSimulcast(selected, width, height, fps, high,
            program, protocols, version, encoders, std::string(LiveAudioFeed::inputToken), muxers));
        main.post([self, plan, targets, enabledIDs, generation, width, height] {
            // The page may have closed, or a Stop or newer start may have raised the generation,
            // while the queries ran. Checking before the refusals are copied keeps an old plan
            // from marking current destinations.
            if (!self || generation != self->m_publishGeneration)
                return;
            // These refusals concern single destinations and do not end the start; plan.refusal,
            // tested in beginPublish, is the one that does.
            for (const auto& [id, refusal] : plan->refusals)
                self->m_refusals[id] = refusal;
            self->beginPublish(*plan, targets, enabledIDs, generation, width, height);
        });
    });
    emit changed();
}

void GoLivePageModel::beginPublish(const SimulcastPlan& plan, const std::vector<DestinationTarget>& targets,
    const std::set<std::string>& enabledIDs, int generation, int width, int height)
{
    if (generation != m_publishGeneration)
        return;
    Compositor& compositor = m_studio.preview->compositor();
    // Every early exit after the generation check goes through this, because leaving m_starting
    // set would keep the Start button disabled.
    const auto refuse = [this](std::string text) {
        m_starting = false;
        setMessage(std::move(text));
    };
    if (!plan.refusal.empty())
        return refuse(plan.refusal);
    // Asked again because the user could have stopped a recording while the plan was being made.
    if (compositor.isFinishingRecording())
        return refuse("The last take is still saving.");
    // Only one window at a time may hold the live take, so a start here waits until another
    // window's take is done.
    const auto& owner = m_services.captures.liveProgramWindow();
    if (owner && *owner != m_windowID)
        return refuse("Another window is still saving the live take.");
    // Read before the live take is opened, so it tells of a recording that was there already.
    // Without a live take the stream may go on only beside such a recording.
    const bool recording = compositor.isRecording();
    const auto take = m_services.captures.openLiveProgram(m_studio.preview, m_windowID);
    if (!recording && !take)
        return refuse("The live take did not start.");

    SimulcastSession::Options options;
    options.targets = targets;
    options.enabledIDs = enabledIDs;
    options.width = width;
    options.height = height;
    options.readyDelay = 0.5;
    options.queueLimit = 0x800000;
    options.settings = LiveWatchdogSettings(maxRetries());
    const auto devices = m_studio.devices;
    // False as well when the studio has no device list.
    options.microphoneSelected = devices && devices->microphoneName().has_value();
    options.programWatch = std::make_shared<ProgramWatch>();
    options.healthFile = std::make_shared<LiveHealthFile>(m_services.home);
    auto session = std::make_shared<SimulcastSession>(plan, options);

    // Capture delivery is engaged before the compositor starts publishing, so every path that
    // gives up from here on has to undo it.
    m_studio.preview->engageCaptureDelivery();
    const std::string failure = compositor.startPublishing(session);
    // An empty string means success. On failure the session is stopped first; then the live take
    // is closed if this window holds one, otherwise the delivery engaged above is released
    // directly.
    if (!failure.empty()) {
        session->stop();
        if (m_services.captures.savesLiveProgram(m_windowID))
            m_services.captures.closeLiveProgram(m_studio.preview, m_windowID, true, {});
        else
            m_studio.preview->releaseCaptureDelivery();
        return refuse(failure);
    }

    const QPointer<GoLivePageModel> self(this);
    if (m_services.alerts) {
        const MicrophoneChoice microphone = microphoneChoice(devices);
        const QPointer<PageOpener> guardedPages(&m_services.pages);
        // Weak, so that a pending alert does not keep an ended session alive; restart does nothing
        // once it is gone.
        const std::weak_ptr<SimulcastSession> weakSession = session;
        m_watchdogAlerts = LiveAlerts::begin(session, microphone,
            [self, weakSession] {
                if (self)
                    self->restart(weakSession);
            },
            [guardedPages, window = m_windowID] {
                if (guardedPages)
                    guardedPages->open(ShellSection::goLive, window);
            },
            m_services.alerts());
    }
    if (m_chat) {
        // An aliasing pointer: it points at the compositor but shares ownership of the preview
        // that contains it. The weak copy therefore expires with the preview, and the chat neither
        // prolongs its life nor follows a dangling address.
        const std::shared_ptr<Compositor> owner(m_studio.preview, &compositor);
        const std::weak_ptr<Compositor> weakCompositor = owner;
        const std::filesystem::path file = presetsFile();
        m_chat->followPublishing(
            [weakCompositor]() -> std::optional<ChatHealthMap> {
                // Two different answers: nullopt says that nothing is being published, while an
                // empty map says that a stream runs but its publisher is not a simulcast session.
                const auto held = weakCompositor.lock();
                if (!held || !held->isPublishing())
                    return std::nullopt;
                const auto running = std::dynamic_pointer_cast<SimulcastSession>(held->publisher());
                return running ? running->health() : ChatHealthMap {};
            },
            [self, file] {
                // The file is read on each call, so destinations saved during the stream are
                // picked up. If it cannot be read, the page's own list serves, or an empty one
                // once the page is gone.
                try {
                    return StreamPresetEdit::load(file);
                } catch (const std::exception&) {
                    return self ? self->m_presets : std::vector<StreamPresetRecord> {};
                }
            });
    }
    m_services.changes.noteLiveChanged();
    m_liveLabel = "Idle";
    // Passes the planned targets, not the full list: a disabled destination may never report
    // itself down, and the all-down test would then never succeed.
    waitUntilReady(session, plan.targets, generation);
    emit changed();
}

void GoLivePageModel::waitUntilReady(const std::shared_ptr<SimulcastSession>& session,
    const std::vector<DestinationTarget>& planned, int generation)
{
    const QPointer<GoLivePageModel> self(this);
    MainExecutor& main = m_services.main;
    // Counted from the call, so time spent queued in the background uses up part of the wait. The
    // steady clock ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + m_services.readyDeadline;
    m_services.background.launch([self, &main, session, planned, generation, deadline] {
        std::string result;
        while (std::chrono::steady_clock::now() < deadline) {
            // Readiness is tested first, so a session that is ready counts as started even if some
            // destinations are down.
            if (session->ready()) {
                result = "Started.";
                break;
            }
            const auto health = session->health();
            // A destination without a health entry counts as not down yet, so a slow start is not
            // taken for a failure. With an empty list the test would be true at once.
            const bool allDown = std::all_of(planned.begin(), planned.end(), [&health](const DestinationTarget& target) {
                const auto found = health.find(target.id);
                return found != health.end() && found->second.state == DestinationHealth::State::down;
            });
            if (allDown) {
                result = "No destination became live. Check their addresses and keys.";
                break;
            }
            if (!session->isRunning()) {
                result = session->message();
                if (result.empty())
                    result = "stream did not start";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Empty here means the deadline passed with no verdict from the loop.
        if (result.empty())
            result = "stream did not start";
        main.post([self, session, result, generation] {
            if (self)
                self->finishStart(session, result, generation);
        });
    });
}

// Closes the start on the main thread. The exact text "Started." is the success signal from
// waitUntilReady, so the two must change together.
void GoLivePageModel::finishStart(const std::shared_ptr<SimulcastSession>& session, std::string result, int generation)
{
    if (generation != m_publishGeneration)
        return;
    Compositor& compositor = m_studio.preview->compositor();
    if (result == "Started.") {
        m_liveLabel = compositor.publishLabel();
    } else {
        // Not ready in time is not the end: a session that still runs stays attached and shows its
        // own label. Only one that has stopped is taken off the compositor.
        if (session->isRunning()) {
            m_liveLabel = session->label();
        } else {
            compositor.stopPublishing(session, true);
            m_liveLabel = "Idle";
            m_liveSince.reset();
            // A live take still needs the captured frames, so delivery is released and the
            // remembered frame applied only when this window holds none.
            if (!m_services.captures.savesLiveProgram(m_windowID)) {
                m_studio.preview->releaseCaptureDelivery();
                m_services.looks.applyRememberedFrame(m_studio.preview.get());
            }
        }
        if (m_services.captures.savesLiveProgram(m_windowID))
            result += " The local take is still recording.";
    }
    m_message = std::move(result);
    m_starting = false;
    m_services.changes.noteLiveChanged();
    emit changed();
}

// Called from an alert that may be answered long after its stream ended. It does nothing if that
// session is gone or a different one is attached now. startPublish then makes its own checks, so a
// compositor that still reports publishing gets a refusal.
void GoLivePageModel::restart(const std::weak_ptr<SimulcastSession>& ended)
{
    const auto session = ended.lock();
    if (!session)
        return;
    Compositor& compositor = m_studio.preview->compositor();
    const auto attached = this->session();
    if (attached && attached != session)
        return;
    (void)compositor.refreshPublishing();
    startPublish(session->targets(), session->enabledIDs());
}

void GoLivePageModel::stopPublish()
{
    if (m_chat)
        m_chat->stopAll();
    // Makes any plan or ready wait in progress stale, so that it cannot bring the stream or its
    // message back after the Stop.
    ++m_publishGeneration;
    m_starting = false;
    m_liveLabel = "Idle";
    m_endedAlerts.reset();
    m_lastSession.reset();
    // Off air the clock and the measured rate stop at once, not at the next pass.
    m_liveSince.reset();
    m_measuredFramesPerSecond.reset();
    m_rateSample.reset();
    // Read before stopLive, which may end the take and change the answer. The value also tells the
    // callback which message applies.
    const bool saving = m_services.captures.savesLiveProgram(m_windowID);
    m_message = saving ? "Saving the live take." : "Stopped.";
    // Set before stopLive is called, so the callback's reset comes last even if it runs at once.
    m_savingTake = saving;
    m_services.changes.noteLiveChanged();
    // The save can finish after the page has closed, so page and change notifier are guarded
    // separately: the rest of the studio still hears of the change when the page is gone.
    const QPointer<GoLivePageModel> self(this);
    const QPointer<StudioChanges> changes(&m_services.changes);
    m_services.captures.stopLive(m_studio.preview, m_windowID, LiveProgram::ExplicitStop::liveButton,
        [self, changes, saving](const std::optional<std::filesystem::path>& saved) {
            if (self)
                self->m_savingTake = false;
            // A stop without a live take keeps "Stopped."; otherwise an empty path means that the
            // save failed.
            if (self && saving)
                self->m_message = saved ? "Saved the live take." : "The live take did not save.";
            if (changes)
                changes->noteLiveChanged();
            if (self)
                emit self->changed();
        });
    emit changed();
}

} // namespace ostrel
