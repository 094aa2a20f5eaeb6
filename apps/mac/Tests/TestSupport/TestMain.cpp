// The main of every test executable. Each test runs in a fresh temporary home: OSTREL_HOME, HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR all point below it, so no test can touch the
// real data folder or settings, and nothing leaks from one test into the next.
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class FreshHome final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ostrel::testing::TestHome::begin(); }
    void OnTestEnd(const testing::TestInfo&) override { ostrel::testing::TestHome::end(); }
};

// A test that CTest sends to the second desktop of the test services (OSTREL_TEST_DESKTOP, see
// apps/mac/Tests/CMakeLists.txt) takes that desktop's X server, sound server, bus and ingest,
// before anything reads them. Without those services it must not fall back on the first desktop,
// whose tests run at the same time.
void useDesktop()
{
    const char* desktop = std::getenv("OSTREL_TEST_DESKTOP");
    const char* services = std::getenv("OSTREL_SERVICES_DIR");
    if (!desktop || !services)
        return;
    const std::filesystem::path dir = std::filesystem::path(services) / ("desktop-" + std::string(desktop));
    std::ifstream vars(dir / "vars");
    if (!vars) {
        std::fprintf(stderr, "Desktop %s of the test services is not running (no %s): start them with "
                             "scripts/test-services start.\n",
            desktop, (dir / "vars").c_str());
        std::exit(1);
    }
    for (std::string line; std::getline(vars, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            ::setenv(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), /*overwrite=*/1);
    }
    // The services script's own commands (stopping and starting the sound server) act on it too.
    // The programs the test starts, this one among them, inherit the desktop as it now stands.
    ::setenv("OSTREL_SERVICES_DIR", dir.c_str(), /*overwrite=*/1);
    ::unsetenv("OSTREL_TEST_DESKTOP");
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    useDesktop();
    ::setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}
