// The application's delegate: it finishes the launch, answers the sign-in links that reach the
// application, and runs the orderly quit. Asked to quit (the menu, the last main window closing,
// SIGTERM or SIGINT), it ends an open review, then stops every open main window's output (live
// publishing, virtual-camera delivery and any recording) with the reason `quit`, one window after
// the other, waits for windows that closed a moment ago to finish their own stop, and only then
// lets the application end once no update swaps the installed app. There is no time-out on this
// path: the stops it waits for end within the recorders' own limits.
//
// The waits run on a background thread and block only it; the stops they wait for run on the main
// thread, which stays free. Everything else is main thread only. Nothing throws.
#pragma once

#include "Live/GoLiveStatus.hpp"

#include <QObject>
#include <QPointer>

#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class BackgroundTasks;
class DisplayPreview;
class MainExecutor;
class NotificationCenter;
class CaptureController;
struct Notification;

// What the sign-in notification carries for the pages.
struct SignInArrival {
    std::string note;
    std::optional<std::string> base;
    std::optional<std::string> token;

    // None unless the notification carries a text "note"; "base" and "token" count only as texts.
    [[nodiscard]] static std::optional<SignInArrival> from(const Notification& notification);
    // Onto a page's session: the token when one came, the address only where the page has none
    // (an address the presenter typed is never replaced).
    void applyTo(std::string& desktopToken, std::string& baseURL) const;

    bool operator==(const SignInArrival&) const = default;
};

// A sign-in link that matched the sign-in this studio started.
struct SignInAcceptance {
    std::string base;
    std::string desktopToken;
};

class Foregrounder final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* shortcutName = "ostrel.shortcut";
    static constexpr const char* signInName = "ostrel.sign-in";
    static constexpr const char* signInRefused
        = "That sign-in link is not the one this Mac started, or it is older than 10 minutes. Sign in again.";

    // A window's stop: returns once that window's output has stopped.
    using Stop = std::function<void()>;
    // A closing window's stop work, entered once when it closes and left once when it is done.
    using Finish = std::shared_ptr<std::latch>;

    struct Services {
        MainExecutor& main;
        BackgroundTasks& background;
        std::shared_ptr<NotificationCenter> notifications;
        // Ends the application; called on the main thread once every stop has finished.
        std::function<void()> terminate;
        // Checks a link against the pending sign-in (none: not this studio's, or too old); none
        // refuses every link.
        std::function<std::optional<SignInAcceptance>(const std::string& link)> acceptSignIn;
        // Completes an accepted sign-in (blocks on the network; called off the main thread) and
        // gives the sentence to show.
        std::function<std::string(const SignInAcceptance&)> rememberSignIn;
        // The last step of the launch: hooks the upload service to the windows and resumes its
        // queue; none does nothing.
        std::function<void()> installUploads;
        // Returns once no swap of the installed app runs and none can start (called off the main
        // thread), so that a quit never falls between the swap's moves; none waits for nothing.
        std::function<void()> waitForSwap = {};
    };

    explicit Foregrounder(Services services, QObject* parent = nullptr);
    ~Foregrounder() override;

    // The running delegate once the launch has finished; none before (and after it is gone).
    [[nodiscard]] static Foregrounder* current();
    void didFinishLaunching();

    void setStop(const std::string& window, Stop stop);
    void removeStop(const std::string& window);
    [[nodiscard]] std::size_t stopCount() const { return m_stops.size(); }
    // A new finish gate, entered once and recorded until untrackFinish.
    [[nodiscard]] Finish trackFinish();
    void untrackFinish(const Finish& finish);
    [[nodiscard]] std::size_t finishCount() const { return m_finishes.size(); }
    // Installed by every main window: ends a review when the application is asked to quit.
    void setFinishReview(std::function<void()> finishReview) { m_finishReview = std::move(finishReview); }

    enum class Reply { terminateNow, terminateLater };
    // Runs the quit; with nothing to stop or wait for, terminates at once. A request while an
    // earlier one is still stopping the windows is answered `terminateLater` and waits with it.
    Reply requestQuit();
    [[nodiscard]] bool isQuitting() const { return m_quitting; }

    // A link that reached the studio (an ostrel:// link handed on by a later start): a sign-in
    // link is checked at once and, when it is this studio's, completed in the background; the
    // outcome is posted as "ostrel.sign-in". Returns without waiting.
    void openLink(const std::string& link);

    // Stops one window's output through the capture controller from a thread that is not the main
    // thread; returns only once that stop has finished on the main thread.
    static void stopLiveOffMain(QPointer<CaptureController> captures, const std::string& window,
        const std::shared_ptr<DisplayPreview>& preview, LiveProgram::ExplicitStop stop, MainExecutor& main);

private:
    Services m_services;
    std::map<std::string, Stop> m_stops;
    std::map<const std::latch*, Finish> m_finishes;
    std::function<void()> m_finishReview;
    bool m_quitting = false;
};

} // namespace ostrel
