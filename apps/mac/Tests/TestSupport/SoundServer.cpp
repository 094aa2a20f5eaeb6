/*
 * Drives the sound server through the test-services script and checks each result by asking pactl,
 * so that a script's success alone is not taken as proof.
 */
#include "SoundServer.hpp"

#include "Support/ChildProcess.hpp"
#include "Wait.hpp"

#include <chrono>
#include <filesystem>
#include <string>

namespace ostrel::testing {

namespace {

using namespace std::chrono_literals;

bool services(const std::string& command)
{
    const ProcessResult result = runProcess(
        {.program = std::filesystem::path(OSTREL_SOURCE_DIR) / "scripts" / "test-services", .arguments = {command}}, 30s);
    return result.exit == ProcessExit {0, false};
}

} // namespace

bool SoundServer::answers()
{
    const ProcessResult result = runProcess({.program = "/usr/bin/pactl", .arguments = {"info"}}, 5s);
    return result.exit == ProcessExit {0, false};
}

bool SoundServer::stop()
{
    return services("stop-sound-server") && !answers();
}

bool SoundServer::start()
{
    // The script may return before the server takes clients, so its answer is awaited for up to 10
    // s.
    return services("start-sound-server") && until([] { return answers(); }, 10s);
}

SoundServer::Restore::~Restore()
{
    if (!answers())
        (void)start();
}

} // namespace ostrel::testing
