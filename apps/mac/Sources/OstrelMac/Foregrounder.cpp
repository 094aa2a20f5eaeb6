#include "Foregrounder.hpp"

#include "App/PlatformWords.hpp"
#include "Controllers/CaptureController.hpp"
#include "Share/SignInLink.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Log.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/Text.hpp"

#include <semaphore>
#include <utility>

namespace ostrel {

namespace {

QPointer<Foregrounder>& running()
{
    static QPointer<Foregrounder> delegate;
    return delegate;
}

} // namespace

std::optional<SignInArrival> SignInArrival::from(const Notification& notification)
{
    const nlohmann::json& info = notification.userInfo;
    if (!info.is_object() || !info.contains("note") || !info["note"].is_string())
        return std::nullopt;
    SignInArrival arrival {info["note"].get<std::string>(), std::nullopt, std::nullopt};
    if (info.contains("base") && info["base"].is_string())
        arrival.base = info["base"].get<std::string>();
    if (info.contains("token") && info["token"].is_string())
        arrival.token = info["token"].get<std::string>();
    return arrival;
}

void SignInArrival::applyTo(std::string& desktopToken, std::string& baseURL) const
{
    if (token)
        desktopToken = *token;
    if (base && isBlank(baseURL))
        baseURL = *base;
}

Foregrounder::Foregrounder(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

Foregrounder::~Foregrounder()
{
    if (running() == this)
        running() = nullptr;
}

Foregrounder* Foregrounder::current()
{
    return running().data();
}

void Foregrounder::didFinishLaunching()
{
    running() = this;
    if (m_services.installUploads)
        m_services.installUploads();
}

void Foregrounder::setStop(const std::string& window, Stop stop)
{
    m_stops[window] = std::move(stop);
}

void Foregrounder::removeStop(const std::string& window)
{
    m_stops.erase(window);
}

Foregrounder::Finish Foregrounder::trackFinish()
{
    auto finish = std::make_shared<std::latch>(1);
    m_finishes[finish.get()] = finish;
    return finish;
}

void Foregrounder::untrackFinish(const Finish& finish)
{
    m_finishes.erase(finish.get());
}

void Foregrounder::openLink(const std::string& link)
{
    // A refusal is said in the log too: at a first start, or handed over by a later one, no page
    // may be listening for it.
    const auto refuse = [this](const std::string& note) {
        Log::write(note);
        m_services.notifications->post(signInName, nlohmann::json {{"note", note}});
    };
    if (const auto fault = SignInLink::fault(link)) {
        refuse(*fault);
        return;
    }
    const std::optional<SignInAcceptance> accepted
        = m_services.acceptSignIn ? m_services.acceptSignIn(link) : std::nullopt;
    if (!accepted) {
        refuse(PlatformWords::said(signInRefused));
        return;
    }
    const auto remember = m_services.rememberSignIn;
    const std::shared_ptr<NotificationCenter> notifications = m_services.notifications;
    m_services.background.launch([accepted = *accepted, remember, notifications] {
        const std::string note = remember ? remember(accepted) : std::string();
        // The center delivers on the main thread.
        notifications->post(signInName,
            nlohmann::json {{"note", note}, {"base", accepted.base}, {"token", accepted.desktopToken}});
    });
}

Foregrounder::Reply Foregrounder::requestQuit()
{
    if (m_finishReview)
        m_finishReview();
    if (m_quitting)
        return Reply::terminateLater;
    std::vector<Stop> stops;
    for (const auto& [window, stop] : m_stops)
        stops.push_back(stop);
    std::vector<Finish> gates;
    for (const auto& [identity, finish] : m_finishes)
        gates.push_back(finish);
    if (stops.empty() && gates.empty() && !m_services.waitForSwap) {
        m_services.terminate();
        return Reply::terminateNow;
    }
    m_quitting = true;
    QPointer<Foregrounder> self(this);
    MainExecutor& main = m_services.main;
    m_services.background.launch([self, stops = std::move(stops), gates = std::move(gates),
                                     waitForSwap = m_services.waitForSwap, &main] {
        for (const Stop& stop : stops)
            stop();
        for (const Finish& gate : gates)
            gate->wait();
        if (waitForSwap)
            waitForSwap();
        main.post([self] {
            if (self)
                self->m_services.terminate();
        });
    });
    return Reply::terminateLater;
}

void Foregrounder::stopLiveOffMain(QPointer<CaptureController> captures, const std::string& window,
    const std::shared_ptr<DisplayPreview>& preview, LiveProgram::ExplicitStop stop, MainExecutor& main)
{
    auto done = std::make_shared<std::binary_semaphore>(0);
    main.post([captures, window, preview, stop, done] {
        if (!captures) {
            done->release();
            return;
        }
        captures->stopLive(
            preview, window, stop, [done](const std::optional<std::filesystem::path>&) { done->release(); });
    });
    done->acquire();
}

} // namespace ostrel
