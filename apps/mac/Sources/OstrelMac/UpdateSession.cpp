/*
 * Runs the update check and the install as background tasks and carries their results back to the
 * main thread. A task works on its own copies of the settings and the report, and changes the
 * session only through the function that teller() makes, so the members need no lock. install()
 * depends on the report an earlier check() left, and m_phase tells both whether an install is
 * under way. The swap gate is shared between the install task and the thread that calls
 * waitForSwap().
 */
#include "UpdateSession.hpp"

#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Update/CurlUpdateTransport.hpp"
#include "Update/UpdateDesk.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateInstaller.hpp"
#include "Update/UpdateRelaunch.hpp"
#include "Update/UpdateSwapGate.hpp"

#include <algorithm>

#include <unistd.h>

namespace ostrel {

bool UpdateSession::isBusy(std::string_view phase)
{
    // An empty phase and "failed" are not in the list, so a failed install blocks neither a new
    // check nor another try.
    return std::find(busyPhases.begin(), busyPhases.end(), phase) != busyPhases.end();
}

UpdateSession::UpdateSession(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_gate(std::make_shared<UpdateSwapGate>())
    , m_alive(std::make_shared<int>(0))
{
}

UpdateSession::~UpdateSession() = default;

// What a background task reports goes through here: run on the main thread, in posting order, and
// only while the session still exists. The task itself never touches the session.
std::function<void(std::function<void(UpdateSession&)>)> UpdateSession::teller()
{
    // Binds the executor itself, so a task can post without reading the session. The weak pointer
    // is tested on the main thread, where the session is also destroyed, so the session cannot end
    // between the test and the work.
    return [this, alive = std::weak_ptr<int>(m_alive), &main = m_services.main](std::function<void(UpdateSession&)> work) {
        main.post([this, alive, work = std::move(work)] {
            if (alive.lock())
                work(*this);
        });
    };
}

void UpdateSession::check()
{
    if (m_checking || busy())
        return;
    // Set before the task starts, so a second call in the same turn returns early. The old report
    // stays until the new one arrives, and an install may start from it meanwhile.
    m_checking = true;
    m_phase.clear();
    m_installError.clear();
    emit changed();

    // A shared pointer because launch() takes a std::function, which needs a copyable callable; a
    // captured unique_ptr would not compile.
    std::shared_ptr<UpdateTransport> transport = m_services.transport
        ? m_services.transport()
        : std::make_unique<CurlUpdateTransport>(m_services.settings.trust);
    // The file manager and the main executor are captured by reference and a task can outlast the
    // session, so both must live until the tasks end.
    m_services.background.launch(
        [settings = m_services.settings, &fileManager = m_services.fileManager, transport, tell = teller()] {
            UpdateReport report = UpdateDesk::check(settings.installedVersion, settings.feeds, settings.platform,
                *transport, UpdateDesk::unixMillis);
            UpdateDesk::remember(report, settings.paths, settings.cutover, fileManager);
            tell([report = std::move(report)](UpdateSession& session) {
                session.m_report = report;
                session.m_checking = false;
                emit session.changed();
            });
        });
}

void UpdateSession::install()
{
    if (!m_report || m_report->status != "available" || m_report->artifactURL.empty() || busy())
        return;
    m_phase = "downloading";
    m_installError.clear();
    m_received = 0;
    m_total.reset();
    emit changed();

    const pid_t relaunchAfter = m_services.relaunchAfter ? m_services.relaunchAfter() : ::getpid();
    // The task keeps its own copy of the report: a check that ends meanwhile replaces the session's.
    m_services.background.launch([report = *m_report, settings = m_services.settings, relaunchAfter,
                                     &fileManager = m_services.fileManager, gate = m_gate, tell = teller()] {
        try {
            // Thrown inside the try, so a missing destination ends as "failed" with this sentence,
            // like every other install error caught below.
            if (!settings.destination)
                throw UpdateError("The app in Applications could not be replaced.");
            UpdateInstallPlan plan;
            plan.destination = *settings.destination;
            plan.publicKey = settings.publicKey;
            plan.trust = settings.trust;
            plan.archiveLimit = settings.archiveLimit;
            plan.unpackedLimit = settings.unpackedLimit;
            UpdateInstaller::install(
                report, plan, fileManager, *gate,
                [tell](std::uint64_t received, std::optional<std::uint64_t> expected) {
                    tell([received, expected](UpdateSession& session) {
                        session.m_received = received;
                        session.m_total = expected;
                        emit session.changed();
                    });
                },
                [tell](std::string_view phase) {
                    tell([phase = std::string(phase)](UpdateSession& session) {
                        session.m_phase = phase;
                        emit session.changed();
                    });
                });
            // Comes before the request to quit: if it throws, the phase becomes "failed" and the
            // application keeps running.
            UpdateRelaunch::relaunch(*settings.destination, settings.runtimeFolder, relaunchAfter);
            tell([](UpdateSession& session) {
                session.m_phase = "relaunching";
                emit session.changed();
                if (session.m_services.terminate)
                    session.m_services.terminate();
            });
        } catch (const std::exception& error) {
            // The text is copied because the exception is gone by the time the posted work runs.
            tell([message = std::string(error.what())](UpdateSession& session) {
                session.m_phase = "failed";
                session.m_installError = message;
                emit session.changed();
            });
        }
    });
}

void UpdateSession::waitForSwap()
{
    m_gate->closeAndWait();
}

} // namespace ostrel
