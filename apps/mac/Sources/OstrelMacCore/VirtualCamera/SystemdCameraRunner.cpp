/*
 * Turns each installer request into work on a background task that touches one unit file and calls
 * systemctl, then posts the answers to the main executor. Activation can answer twice: first that
 * the camera device is lacking, then completion once a timer chain on the main side finds it. The
 * generation counter is raised by each run() and ties that chain to its request, so a newer
 * request of any kind ends the polling. Background code holds the runner weakly until it starts,
 * and strongly while it works.
 */
#include "VirtualCamera/SystemdCameraRunner.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Platform/VirtualCamera/LoopbackLookup.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"
#include "Support/Text.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

// unitText() writes this prefix and the regular expression in marker() spells it out again, so the
// two must change together or installed units lose their version.
constexpr const char* markerPrefix = "# Ostrel Camera version: ";

// A path as one word of a unit's command line or assignment: quoted, with the specifiers and
// escapes systemd would otherwise read in it doubled.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // The added character goes in before the original one, so a"b%c comes out as "a\"b%%c"
        // with the outer quotes.
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

fs::path defaultUnitFolder()
{
    // An empty XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return fs::path(config) / "systemd" / "user";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".config" / "systemd" / "user";
}

// The user manager is not there (no login session bus): only a new login brings it.
bool noUserManager(const std::string& message)
{
    return message.find("Failed to connect to bus") != std::string::npos
        || message.find("Failed to connect to user scope bus") != std::string::npos;
}

} // namespace

SystemdCameraRunner::SystemdCameraRunner(Settings settings, MainExecutor& main, MainTimer& timer,
    BackgroundTasks& background)
    : m_settings(std::move(settings)), m_main(main), m_timer(timer), m_background(background)
{
    if (m_settings.unitFolder.empty())
        m_settings.unitFolder = defaultUnitFolder();
    // Settings may bring their own lookup, which replaces the search for a real device in every
    // request and in the polling.
    if (!m_settings.findLoopback)
        m_settings.findLoopback = [] { return findLoopbackDevice(CameraDefinition::name); };
}

fs::path SystemdCameraRunner::unitFile() const
{
    return m_settings.unitFolder / unitName;
}

std::string SystemdCameraRunner::unitText(const fs::path& service, const fs::path& application,
    const std::optional<VirtualCameraVersion>& version)
{
    std::string text;
    // The marker is a unit file comment, which systemd ignores. Short version 1.4 with bundle
    // version 52 gives "# Ostrel Camera version: 1.4 (52)".
    if (version)
        text += markerPrefix + version->shortVersion + " (" + version->bundleVersion + ")\n";
    text += "[Unit]\nDescription=Ostrel Camera\n\n[Service]\n";
    text += "Environment=" + quoted("OSTREL_CAMERA_APPLICATION=" + application.string()) + "\n";
    text += "ExecStart=" + quoted(service.string()) + "\n";
    text += "Restart=on-failure\n\n[Install]\nWantedBy=default.target\n";
    return text;
}

std::optional<VirtualCameraVersion> SystemdCameraRunner::marker(const std::string& unit)
{
    // Multiline lets the marker stand on any line of the unit. Neither part may contain white
    // space, or the line does not match and the unit counts as unmarked.
    static const std::regex line(R"(^# Ostrel Camera version: (\S+) \((\S+)\)$)", std::regex::multiline);
    std::smatch match;
    if (!std::regex_search(unit, match, line))
        return std::nullopt;
    // The groups are swapped because the text has the short version first while the struct starts
    // with the bundle version.
    return VirtualCameraVersion {match[2].str(), match[1].str()};
}

std::optional<VirtualCameraRequestEvent> SystemdCameraRunner::systemctl(const std::vector<std::string>& arguments) const
{
    ProcessOptions options;
    options.program = m_settings.systemctl;
    options.arguments = {"--user"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    VirtualCameraRequestEvent failed {VirtualCameraRequestEvent::Kind::failed};
    try {
        const ProcessResult result = runProcess(std::move(options), std::chrono::milliseconds(30000));
        if (result.exit.status == 0)
            return std::nullopt;
        // Standard error is preferred, and standard output serves only when it is empty. The text
        // is matched by noUserManager() before it becomes a reason for the user.
        const std::string message = trimmed(result.error.empty() ? result.output : result.error);
        if (noUserManager(message))
            return VirtualCameraRequestEvent {VirtualCameraRequestEvent::Kind::restartRequired};
        // Reached with any non-zero exit that is not a missing user manager. The catch below
        // handles a system_error from running the process, and both leave through the same failed
        // event.
        failed.reason = message;
    } catch (const std::system_error& error) {
        failed.reason = error.what();
    }
    return failed;
}

void SystemdCameraRunner::deliver(const Event& event, VirtualCameraRequestEvent answer)
{
    // The callback is copied into the posted task, so it runs on the main executor even if the
    // runner has gone by then.
    m_main.post([event, answer = std::move(answer)] { event(answer); });
}

// Looks for the device one second from now and arms itself again until it is found, with no limit
// on the number of tries. It reads the generation, so it belongs on the main thread.
void SystemdCameraRunner::awaitLoopback(int generation, Event event)
{
    std::weak_ptr<SystemdCameraRunner> weak = weak_from_this();
    m_timer.after(std::chrono::seconds(1), [weak, generation, event = std::move(event)]() mutable {
        const auto self = weak.lock();
        // Ends the chain without an event: the runner is gone, or a later run() has taken over and
        // will send its own answers.
        if (!self || self->m_generation != generation)
            return;
        if (self->m_settings.findLoopback()) {
            event(VirtualCameraRequestEvent {VirtualCameraRequestEvent::Kind::completed});
            return;
        }
        self->awaitLoopback(generation, std::move(event));
    });
}

void SystemdCameraRunner::run(VirtualCameraRequest request, Event event)
{
    const int generation = ++m_generation;
    std::weak_ptr<SystemdCameraRunner> weak = weak_from_this();
    // The version is copied here because setVersion() may change the setting on the main thread
    // while the task is running.
    m_background.launch([weak, request, event, generation, version = m_settings.version] {
        const auto self = weak.lock();
        if (!self)
            return;
        const fs::path unit = self->unitFile();
        const Settings& settings = self->m_settings;
        using Kind = VirtualCameraRequestEvent::Kind;
        switch (request) {
        case VirtualCameraRequest::inspect: {
            VirtualCameraRequestEvent found {Kind::found};
            std::ifstream in(unit);
            // A unit file that cannot be opened leaves the event at its defaults, not enabled and
            // without a version, and systemctl is not asked.
            if (in) {
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                found.version = marker(text);
                // Any failure event, even one for an unreachable user manager, reads as not
                // enabled here. Inspecting therefore answers with found, not with failed.
                found.enabled = !self->systemctl({"is-enabled", "--quiet", unitName}).has_value();
                // The device matters only for an enabled service; a disabled one is simply not
                // installed.
                found.awaitingApproval = found.enabled && !settings.findLoopback();
            }
            self->deliver(event, std::move(found));
            return;
        }
        case VirtualCameraRequest::activate: {
            try {
                fs::create_directories(unit.parent_path());
                // Written through AtomicFile before any systemctl call. An exception from the
                // folder or the file becomes the failed answer, and the manager is left untouched.
                AtomicFile::write(unit,
                    unitText(settings.application.parent_path() / "OstrelCamera", settings.application, version),
                    FileManager::standard());
            } catch (const std::exception& error) {
                VirtualCameraRequestEvent failed {Kind::failed};
                failed.reason = error.what();
                self->deliver(event, std::move(failed));
                return;
            }
            // The reload has to come first, since the user manager does not know a new or changed
            // unit file until then. The first step that fails ends the request with its event.
            for (const std::vector<std::string>& step : {std::vector<std::string> {"daemon-reload"},
                     std::vector<std::string> {"enable", "--now", unitName}}) {
                if (auto failure = self->systemctl(step)) {
                    self->deliver(event, std::move(*failure));
                    return;
                }
            }
            if (settings.findLoopback()) {
                self->deliver(event, VirtualCameraRequestEvent {Kind::completed});
                return;
            }
            self->deliver(event, VirtualCameraRequestEvent {Kind::needsApproval});
            // Polling is started from the main executor because the generation may only be read
            // there. It is posted after the needsApproval event, which is the interim answer;
            // completed follows from awaitLoopback().
            self->m_main.post([weak, generation, event] {
                if (const auto runner = weak.lock())
                    runner->awaitLoopback(generation, event);
            });
            return;
        }
        case VirtualCameraRequest::deactivate: {
            // The unit is stopped and disabled while its file is still there for systemctl to
            // read. The reload after the deletion makes the manager forget it.
            if (auto failure = self->systemctl({"disable", "--now", unitName})) {
                self->deliver(event, std::move(*failure));
                return;
            }
            std::error_code error;
            fs::remove(unit, error);
            if (auto failure = self->systemctl({"daemon-reload"})) {
                self->deliver(event, std::move(*failure));
                return;
            }
            self->deliver(event, VirtualCameraRequestEvent {Kind::completed});
            return;
        }
        }
    });
}

} // namespace ostrel
