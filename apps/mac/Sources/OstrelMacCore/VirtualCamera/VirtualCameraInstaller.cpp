/*
 * Drives the install state from requests and the runner's answers. A request checks that the
 * service is bundled and, unless it only inspects, where the application lies; then it takes a new
 * generation, shows the interim state and goes to the runner, or waits in a list while the bundled
 * version is still being read. Answers come back through handle(), which drops those of older
 * generations and calls the change callback for the rest. There is no locking here, so calls and
 * answers have to arrive on one thread.
 */
#include "VirtualCamera/VirtualCameraInstaller.hpp"

#include "Support/ChildProcess.hpp"

#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace ostrel {

VirtualCameraRequestRunner::~VirtualCameraRequestRunner() = default;

// The shared pointer to this is the installer's sign of life: callbacks hold it weakly, and it
// expires with the installer.
VirtualCameraInstaller::VirtualCameraInstaller(bool bundled, fs::path application,
    std::optional<VirtualCameraVersion> bundledVersion, std::shared_ptr<VirtualCameraRequestRunner> runner)
    : m_state(bundled ? VirtualCameraInstallState::Kind::notInstalled : VirtualCameraInstallState::Kind::notBundled),
      m_runner(std::move(runner)), m_bundled(bundled), m_application(std::move(application)),
      m_bundledVersion(std::move(bundledVersion)), m_self(std::make_shared<VirtualCameraInstaller*>(this))
{
}

VirtualCameraInstaller::VirtualCameraInstaller(bool bundled, fs::path application, VersionToCome,
    std::shared_ptr<VirtualCameraRequestRunner> runner)
    : VirtualCameraInstaller(bundled, std::move(application), std::nullopt, std::move(runner))
{
    // From here on requests are held back until bundledVersionRead() is called, even if it brings
    // no version.
    m_versionToCome = true;
}

bool VirtualCameraInstaller::isBundled(const fs::path& application)
{
    const fs::path service = application.parent_path() / "OstrelCamera";
    std::error_code error;
    // The file type is checked as well because a folder can also pass the execute test.
    return fs::is_regular_file(service, error) && ::access(service.c_str(), X_OK) == 0;
}

std::optional<VirtualCameraVersion> VirtualCameraInstaller::bundledVersion(const fs::path& application)
{
    if (!isBundled(application))
        return std::nullopt;
    try {
        ProcessOptions options;
        options.program = application.parent_path() / "OstrelCamera";
        options.arguments = {"--version"};
        // Read on background work, so a service slow to answer on a busy machine holds up nothing
        // but the camera's own requests.
        const ProcessResult result = runProcess(std::move(options), std::chrono::seconds(20));
        // An answer of "Ostrel Camera 1.4 (52)" gives bundle version 52 and short version 1.4; the
        // trailing white space allows for the newline. Any other output gives no version.
        static const std::regex line(R"(^Ostrel Camera (\S+) \((\S+)\)\s*$)");
        std::smatch match;
        if (result.exit.status != 0 || !std::regex_match(result.output, match, line))
            return std::nullopt;
        return VirtualCameraVersion {match[2].str(), match[1].str()};
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

bool VirtualCameraInstaller::isInstallable(const fs::path& application)
{
    std::error_code error;
    // Links are resolved first, so an application reached through a link into a temporary folder
    // is recognised. If that fails, the path is judged as given.
    const fs::path resolved = fs::weakly_canonical(application, error);
    const std::string path = (error ? application : resolved).lexically_normal().string();
    std::vector<std::string> temporary {"/tmp/", "/var/tmp/"};
    if (const char* named = std::getenv("TMPDIR"); named && *named) {
        std::string folder = fs::path(named).lexically_normal().string();
        // The closing slash keeps the prefix test to whole folder names: with TMPDIR=/scratch/me,
        // /scratch/me/Ostrel is refused but /scratch/meals/Ostrel is not.
        if (folder.back() != '/')
            folder += '/';
        temporary.push_back(folder);
    }
    for (const std::string& folder : temporary) {
        if (path.rfind(folder, 0) == 0)
            return false;
    }
    return true;
}

void VirtualCameraInstaller::changed()
{
    if (m_onChange)
        m_onChange();
}

void VirtualCameraInstaller::refresh()
{
    // An inspection would take a new generation, and the completion an activation is still waiting
    // for would then be dropped.
    if (m_state.busy() || m_activationOutstanding)
        return;
    request(VirtualCameraRequest::inspect);
}

void VirtualCameraInstaller::install()
{
    if (m_state.busy() || m_activationOutstanding)
        return;
    request(VirtualCameraRequest::activate);
}

void VirtualCameraInstaller::remove()
{
    // An outstanding activation does not block removal. The user can give up while the device is
    // lacking, and the new generation makes the activation's later answers void.
    if (m_state.busy())
        return;
    request(VirtualCameraRequest::deactivate);
}

void VirtualCameraInstaller::request(VirtualCameraRequest kind)
{
    using Kind = VirtualCameraInstallState::Kind;
    if (!m_bundled) {
        m_state = Kind::notBundled;
        changed();
        return;
    }
    // Inspecting is allowed from a temporary folder, since it changes nothing.
    if (kind != VirtualCameraRequest::inspect && !isInstallable(m_application)) {
        m_state = Kind::needsAppInApplications;
        changed();
        return;
    }
    const int generation = ++m_generation;
    // A removal clears the flag here, which also ends the wait of an earlier activation.
    m_activationOutstanding = kind == VirtualCameraRequest::activate;
    if (kind == VirtualCameraRequest::activate) {
        m_state = m_needsUpdate ? Kind::updating : Kind::installing;
        changed();
    } else if (kind == VirtualCameraRequest::deactivate) {
        m_state = Kind::removing;
        changed();
    }
    // The interim state is already showing by now; only the runner's part is delayed.
    if (m_versionToCome) {
        m_waiting.emplace_back(generation, kind);
        return;
    }
    dispatch(generation, kind);
}

void VirtualCameraInstaller::bundledVersionRead(std::optional<VirtualCameraVersion> version)
{
    if (!m_versionToCome)
        return;
    // The version is stored before anything is dispatched because handle() compares inspection
    // answers with it. Held requests go out in the order they were made, and only the newest one's
    // answers count.
    m_bundledVersion = std::move(version);
    m_versionToCome = false;
    for (const auto& [generation, kind] : std::exchange(m_waiting, {}))
        dispatch(generation, kind);
}

void VirtualCameraInstaller::dispatch(int generation, VirtualCameraRequest kind)
{
    std::weak_ptr<VirtualCameraInstaller*> weak = m_self;
    m_runner->run(kind, [weak, generation, kind](VirtualCameraRequestEvent event) {
        if (const auto self = weak.lock())
            (*self)->handle(generation, kind, event);
    });
}

void VirtualCameraInstaller::handle(int generation, VirtualCameraRequest kind, const VirtualCameraRequestEvent& event)
{
    using Kind = VirtualCameraInstallState::Kind;
    using Event = VirtualCameraRequestEvent::Kind;
    if (generation != m_generation)
        return;
    // Only an interim answer, so the outstanding flag stays set and install() and refresh() keep
    // refusing until the final one arrives.
    if (event.kind == Event::needsApproval) {
        // The service beside the application is the one enabled and running now.
        m_needsUpdate = false;
        m_state = Kind::needsApproval;
        changed();
        return;
    }
    m_activationOutstanding = false;
    switch (event.kind) {
    case Event::found:
        // With 1.4 (52) bundled, an enabled unit marked 1.3 (40) needs an update, and so does one
        // with no marker. Without a known bundled version nothing does. The flag makes the next
        // install() show updating instead of installing.
        m_needsUpdate = event.enabled && m_bundledVersion && event.version != m_bundledVersion;
        if (event.removing)
            m_state = VirtualCameraInstallState::restartRequired(true);
        else if (event.awaitingApproval)
            m_state = Kind::needsApproval;
        else
            m_state = event.enabled ? Kind::installed : Kind::notInstalled;
        break;
    case Event::completed:
        m_needsUpdate = false;
        // The same completed event ends both kinds of request, so the kind captured at dispatch
        // decides the state.
        m_state = kind == VirtualCameraRequest::deactivate ? Kind::notInstalled : Kind::installed;
        break;
    case Event::restartRequired:
        m_state = VirtualCameraInstallState::restartRequired(kind == VirtualCameraRequest::deactivate);
        break;
    case Event::failed:
        m_state = VirtualCameraInstallState::failure(event.reason);
        break;
    // Already handled above; the case is listed so that the switch names every event.
    case Event::needsApproval:
        break;
    }
    changed();
}

} // namespace ostrel
