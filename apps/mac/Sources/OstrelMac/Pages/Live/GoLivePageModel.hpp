// The state of one window's go-live page and its once-a-second refresh: the live state and label,
// per-destination health and statistics, the program watch, the alerts controller of the running
// session, the saved destinations (re-read every 8th pass) and the stream status, the one-time
// move of the older single destination (the move and the passes' reads run in the background, so
// the page shows at once whatever the files hold; what they read lands in a later turn), and the
// window's chat session kept in step with the destinations, its program message pushed to the
// compositor as the comment card.
//
// The chat session keeps one change handler: this model installs it and raises chatChanged() for
// every view that shows chat. The on-air clock is kept per session (LiveAlerts::onAirSince), so a
// visit to another page does not restart it. Main thread; nothing throws.
#pragma once

#include "Controllers/WindowStudio.hpp"
#include "Live/DestinationDraft.hpp"
#include "Live/GoLiveStatus.hpp"
#include "Live/LiveAlerts.hpp"
#include "Live/ProgramWatch.hpp"
#include "Live/SimulcastSession.hpp"
#include "Live/StreamPresetEdit.hpp"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTimer;

namespace ostrel {

class BackgroundTasks;
class ChatSession;
class FileManager;
class CaptureController;
class Keychain;
class LiveChatStore;
class LookController;
class MainExecutor;
class NetworkProbe;
class NotificationCenter;
class PageOpener;
class Clipboard;
class ShareTransport;
class StudioChanges;
class Workspace;
class UserDefaults;
struct SimulcastPlan;

class GoLivePageModel final : public QObject {
    Q_OBJECT
public:
    static constexpr int passMilliseconds = 1000;
    static constexpr int reloadEvery = 8;

    struct Services {
        // The live program take and the stop of the live output.
        CaptureController& captures;
        // The remembered framing, put back when the output stops.
        LookController& looks;
        // The way back to the studio page, and a watchdog's way back here.
        PageOpener& pages;
        // Told when the live output starts or stops outside a command.
        StudioChanges& changes;
        LiveChatStore& chatStore;
        Keychain& keychain;
        FileManager& fileManager;
        // The folder that holds the data folder.
        std::filesystem::path home;
        std::function<std::chrono::steady_clock::time_point()> now;
        // The stored retry limit.
        UserDefaults& defaults;
        // Where a start plans its session and waits for it to be ready; results come back on `main`.
        BackgroundTasks& background;
        MainExecutor& main;
        // The reachability test of a destination.
        NetworkProbe& probe;
        // What the live alerts of a started session post through.
        std::function<LiveAlertsEnvironment()> alerts;
        // The ffmpeg probes of a start; empty: the program's own output.
        std::function<std::string(const std::string& program, const std::vector<std::string>& arguments)> command;
        // How long a start waits for a destination to go live.
        std::chrono::milliseconds readyDeadline {20000};
        // Sign-in and share; none: the application's own.
        std::shared_ptr<NotificationCenter> notifications {};
        Workspace* workspace = nullptr;
        Clipboard* clipboard = nullptr;
        std::function<std::shared_ptr<ShareTransport>()> makeTransport {};
    };

    GoLivePageModel(WindowStudio studio, std::string windowID, Services services,
        QObject* parent = nullptr);
    ~GoLivePageModel() override;
    GoLivePageModel(const GoLivePageModel&) = delete;
    GoLivePageModel& operator=(const GoLivePageModel&) = delete;

    // The page came on screen: binds the chat session, moves the older destination once (in the
    // background), makes the first pass and then one a second.
    void show();
    // The page left its window: no more passes; chat stops unless the window is publishing.
    void leave();
    // One pass of the refresh (show() runs them on a timer); every 8th starts a background read
    // of the stream status and the destinations, unless one is still under way.
    void refreshPass();
    // Re-reads the stream status and the destinations now, after the page's own change of them; a
    // background read started earlier is then dropped when it lands.
    void reload();

    [[nodiscard]] const WindowStudio& studio() const { return m_studio; }
    [[nodiscard]] const std::string& windowID() const { return m_windowID; }
    [[nodiscard]] const Services& services() const { return m_services; }
    [[nodiscard]] std::chrono::steady_clock::time_point now() const { return m_services.now(); }
    [[nodiscard]] const std::shared_ptr<LiveAlerts>& watchdogAlerts() const { return m_watchdogAlerts; }
    [[nodiscard]] const std::map<std::string, DestinationStats>& destinationStats() const { return m_destinationStats; }
    [[nodiscard]] const std::map<std::string, DestinationHealth>& destinationHealth() const { return m_destinationHealth; }
    [[nodiscard]] const ProgramHealth& programHealth() const { return m_programHealth; }
    [[nodiscard]] const std::shared_ptr<ChatSession>& chat() const { return m_chat; }
    [[nodiscard]] const std::vector<StreamPresetRecord>& presets() const { return m_presets; }
    [[nodiscard]] const GoLiveStatus& status() const { return m_status; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    void setMessage(std::string message);
    [[nodiscard]] const std::string& presetProblem() const { return m_presetProblem; }
    [[nodiscard]] const std::string& liveLabel() const { return m_liveLabel; }
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> liveSince() const { return m_liveSince; }
    // Fresh pictures a second that reached the program encoder while live, measured between
    // passes; none before the second pass of a session or off air.
    [[nodiscard]] std::optional<double> measuredFramesPerSecond() const { return m_measuredFramesPerSecond; }
    // How often the program encoder was started again in the last session.
    [[nodiscard]] int encoderRestarts() const { return m_encoderRestarts; }
    [[nodiscard]] std::map<std::string, std::string>& refusals() { return m_refusals; }
    [[nodiscard]] bool isShown() const { return m_shown; }
    // The running session of the window's compositor, if any.
    [[nodiscard]] std::shared_ptr<SimulcastSession> session() const;

    // --- Starting and stopping. ---
    [[nodiscard]] bool starting() const { return m_starting; }
    [[nodiscard]] int publishGeneration() const { return m_publishGeneration; }
    // "Ready for 2 destinations", "Live to 1 of 2 · Main", "Turn on a destination".
    [[nodiscard]] std::string sendingLine() const;
    [[nodiscard]] bool startDisabled() const;
    [[nodiscard]] std::string startHelp() const;
    // The Go live button's tooltip in every phase.
    [[nodiscard]] std::string buttonHelp() const;
    // The button reads "Live" and a press stops: publishing, or this window's live take still
    // records after the stream ended (not once its save has begun).
    [[nodiscard]] bool buttonStops() const;
    [[nodiscard]] std::vector<DestinationTarget> makeTargets();
    // Throws the PublishError of a key that cannot join the address.
    [[nodiscard]] DestinationTarget makeTarget(const StreamPresetRecord& record) const;
    void startPublish(std::optional<std::vector<DestinationTarget>> retryTargets = std::nullopt,
        std::optional<std::set<std::string>> retryEnabledIDs = std::nullopt);
    void stopPublish();
    // The stored limit clamped to 1...20 (5 when never set).
    [[nodiscard]] int maxRetries() const;
    void setMaxRetries(int value);

    // --- Destinations. ---
    [[nodiscard]] const std::optional<DestinationDraft>& editing() const { return m_editing; }
    void closeEditor();
    // Add: a new YouTube draft carrying the stored API key. Edit: the record's draft and keys.
    void addDestination();
    void editDestination(const StreamPresetRecord& record);
    // Throws LiveEndpointError, StreamPresetError or PublishError with the sentence the editor shows.
    void saveDestination(const DestinationDraft& draft);
    void toggleDestination(const StreamPresetRecord& record, bool on);
    void testDestination(const StreamPresetRecord& record);
    void removeDestination(const StreamPresetRecord& record);
    void retryDestination(const std::string& id);
    void openChat(const StreamPresetRecord& record);
    [[nodiscard]] const std::set<std::string>& testing() const { return m_testing; }

    // --- Sign-in and share of the last take. ---
    [[nodiscard]] const std::string& baseURL() const { return m_baseURL; }
    void setBaseURL(std::string text) { m_baseURL = std::move(text); }
    [[nodiscard]] const std::string& email() const { return m_email; }
    void setEmail(std::string text) { m_email = std::move(text); }
    [[nodiscard]] const std::string& watchLink() const { return m_watchLink; }
    [[nodiscard]] const std::string& shareMessage() const { return m_shareMessage; }
    [[nodiscard]] bool sharing() const { return m_sharing; }
    // Opens the browser's sign-in for the typed base, or says what is missing.
    void signIn();
    // Shares the newest take in the background; a second press while it runs does nothing.
    void shareLatest();
    [[nodiscard]] std::string shareHelp() const;
    [[nodiscard]] bool signedIn() const;

    // The ffmpeg the studio would start: FFMPEG_PATH, else beside the executable, else on PATH.
    [[nodiscard]] static std::string ffmpegPath();
    // "ffmpeg is <path>." or "ffmpeg was not found.".
    [[nodiscard]] static std::string ffmpegLine();

signals:
    // Any state the page shows changed.
    void changed();
    // The chat session reported a change of its inbox.
    void chatChanged();

private:
    void bindChat();
    void observeSignIn();
    void beginPublish(const SimulcastPlan& plan, const std::vector<DestinationTarget>& targets,
        const std::set<std::string>& enabledIDs, int generation, int width, int height);
    void waitUntilReady(const std::shared_ptr<SimulcastSession>& session, const std::vector<DestinationTarget>& planned,
        int generation);
    void finishStart(const std::shared_ptr<SimulcastSession>& session, std::string result, int generation);
    void restart(const std::weak_ptr<SimulcastSession>& ended);
    void followEncoder(const std::shared_ptr<SimulcastSession>& running, bool publishing);
    [[nodiscard]] std::filesystem::path presetsFile() const;
    // The background read of the stored files, the older destination moved first when `migrate`.
    void readStored(bool migrate);
    void applyStored(GoLiveStatus status, std::vector<StreamPresetRecord> presets, std::string problem);
    [[nodiscard]] std::string storedKey(const std::string& id) const;

    const WindowStudio m_studio;
    const std::string m_windowID;
    Services m_services;
    QTimer* m_timer;
    bool m_shown = false;
    bool m_streamLoaded = false;
    int m_tickCounter = 0;
    // A background read is under way; the count of reads begun, so an older one's answer is dropped.
    bool m_reading = false;
    int m_readGeneration = 0;
    // The destinations were read at least once: until then the chat session is left alone, as a
    // sync over the empty list of a page just built would end a live chat.
    bool m_destinationsRead = false;

    std::shared_ptr<LiveAlerts> m_watchdogAlerts;
    // The alerts of a session that ended on its own, shown until the next start or stop.
    std::shared_ptr<LiveAlerts> m_endedAlerts;
    struct RateSample {
        std::chrono::steady_clock::time_point at;
        std::int64_t frames = 0;
    };
    std::optional<RateSample> m_rateSample;
    std::optional<double> m_measuredFramesPerSecond;
    int m_encoderRestarts = 0;
    // The last session seen running, kept (stopped) until the next start or stop.
    std::shared_ptr<SimulcastSession> m_lastSession;
    std::map<std::string, DestinationStats> m_destinationStats;
    ProgramHealth m_programHealth;
    std::shared_ptr<ChatSession> m_chat;
    std::vector<StreamPresetRecord> m_presets;
    GoLiveStatus m_status;
    std::string m_message;
    std::string m_presetProblem;
    std::string m_liveLabel = "Idle";
    std::map<std::string, DestinationHealth> m_destinationHealth;
    std::map<std::string, std::string> m_refusals;
    std::optional<std::chrono::steady_clock::time_point> m_liveSince;
    bool m_starting = false;
    // A Stop press is saving the live take.
    bool m_savingTake = false;
    int m_publishGeneration = 0;
    std::optional<DestinationDraft> m_editing;
    std::set<std::string> m_testing;
    std::string m_baseURL;
    std::string m_desktopToken;
    std::string m_email;
    std::string m_watchLink;
    std::string m_shareMessage;
    bool m_sharing = false;
    std::uint64_t m_signInObserver = 0;
};

} // namespace ostrel
