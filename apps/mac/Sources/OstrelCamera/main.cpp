// The OstrelCamera service. With --version it prints its version line and ends; otherwise it
// takes no arguments: it publishes "Ostrel Camera" for this user,
// admits the installed studio as the writer of its program picture and relays that picture, or
// the waiting picture, to every reader at 30 frames a second until the system ends it.
//
// The studio program it admits is the "OstrelMac" beside this executable, or the program named by
// OSTREL_CAMERA_APPLICATION (for a studio installed elsewhere, and for tests).
#include "OstrelCamera/CameraProvider.hpp"
#include "OstrelCameraKit/CameraDefinition.hpp"
#include "OstrelCamera/CameraStream.hpp"
#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Platform/VirtualCamera/CameraHost.hpp"
#include "Platform/VirtualCamera/LinuxCameraHost.hpp"
#include "Support/Clock.hpp"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

static std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

static ostrel::LinuxCameraHostSettings settingsFromEnvironment()
{
    ostrel::LinuxCameraHostSettings settings;
    settings.runtimeFolder = environment("XDG_RUNTIME_DIR");
    settings.applicationSigningID = std::string(ostrel::CameraStream::applicationSigningID);
    settings.sinkPictureSize = std::pair(static_cast<std::int32_t>(ostrel::CameraDefinition::width),
        static_cast<std::int32_t>(ostrel::CameraDefinition::height));
    const std::string application = environment("OSTREL_CAMERA_APPLICATION");
    if (!application.empty()) {
        settings.applicationExecutable = application;
    } else {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        if (!error)
            settings.applicationExecutable = self.parent_path() / "OstrelMac";
    }
    return settings;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::fputs(fmt::format("Ostrel Camera {} ({})\n", ostrel::CameraDefinition::shortVersion,
                       ostrel::CameraDefinition::buildVersion)
                       .c_str(),
            stdout);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    try {
        ostrel::LinuxCameraHost host(settingsFromEnvironment());
        ostrel::CameraProvider provider(host, ostrel::Clock::system());
        try {
            provider.configure();
        } catch (const std::exception& error) {
            std::fputs(fmt::format("Ostrel Camera could not start: {}\n", error.what()).c_str(), stderr);
            return 1;
        }
        if (!host.loopbackDevice()) {
            std::fputs(fmt::format("Ostrel Camera: no v4l2loopback video device labelled \"Ostrel Camera\" is loaded, "
                                   "so no camera device is published; programs can read the camera from {}\n",
                           host.socketPath(ostrel::StreamDirection::source).string())
                           .c_str(),
                stderr);
        }
        host.run();
    } catch (const std::exception& error) {
        std::fputs(fmt::format("Ostrel Camera stopped: {}\n", error.what()).c_str(), stderr);
        return 1;
    }
    return 0;
}
