// The built OstrelMac started over and over as a person does: each start is quit (SIGTERM or
// SIGINT) as soon as its window shows and the next begins at once, while the last one is still
// ending, beside studios started the same way on other homes. Every start shows its window; none
// ends at its start without a word. A later start that hands its request to the running studio
// says so.
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>

// Its own namespace: the files of this folder are compiled together.
namespace ostrel::studiostartloop {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<ChildProcess> startStudio(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    const std::string folder = home.string();
    return ChildProcess::launch({testing::builtProgram("OstrelMac"), {},
        {{"OSTREL_HOME", folder}, {"HOME", folder}, {"XDG_CONFIG_HOME", folder + "/.config"},
            {"XDG_DATA_HOME", folder + "/.local/share"}, {"XDG_RUNTIME_DIR", folder + "/runtime"}}});
}

bool showsItsWindow(ShareableContent& content, pid_t pid)
{
    for (const ShareableWindow& window : content.snapshot().windows)
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == "Ostrel"
            && window.frame.width >= 960)
            return true;
    return false;
}

// One home started over and over: the start waiting for its window, and the starts quit but
// perhaps not ended yet.
struct Lane {
    std::filesystem::path home;
    std::unique_ptr<ChildProcess> starting;
    std::chrono::steady_clock::time_point startedAt;
    std::vector<std::unique_ptr<ChildProcess>> ending;
    int started = 0;
};

TEST(StudioStartLoopIntegration, TwoHundredStartsQuitAsTheirWindowsShowAllShowTheirWindows)
{
    constexpr int starts = 200;
    XcbShareableContent content;
    std::vector<Lane> lanes(3);
    for (std::size_t index = 0; index < lanes.size(); ++index)
        lanes[index].home = testing::TestHome::path() / ("home-" + std::to_string(index));
    int shown = 0;
    int begun = 0;
    std::vector<std::string> faults;
    const auto busy = [&] {
        for (const Lane& lane : lanes)
            if (lane.starting || !lane.ending.empty())
                return true;
        return begun < starts;
    };
    const auto deadline = std::chrono::steady_clock::now() + 280s;
    while (busy() && std::chrono::steady_clock::now() < deadline) {
        for (Lane& lane : lanes) {
            if (!lane.starting && begun < starts) {
                lane.starting = startStudio(lane.home);
                lane.startedAt = std::chrono::steady_clock::now();
                ++lane.started;
                ++begun;
            }
            if (lane.starting) {
                const std::string which = lane.home.filename().string() + " start " + std::to_string(lane.started);
                if (showsItsWindow(content, lane.starting->pid())) {
                    ++shown;
                    ::kill(lane.starting->pid(), lane.started % 2 == 0 ? SIGTERM : SIGINT);
                    lane.ending.push_back(std::move(lane.starting));
                } else if (const auto ended = lane.starting->waitFor(0ms)) {
                    faults.push_back(which + " ended with status " + std::to_string(ended->status)
                        + (ended->signaled ? " (signal)" : "") + " before its window showed; it said: "
                        + lane.starting->standardError());
                    lane.starting.reset();
                } else if (std::chrono::steady_clock::now() - lane.startedAt > 40s) {
                    faults.push_back(which + " showed no window in 40 s: " + lane.starting->standardError());
                    lane.starting->kill();
                    (void)lane.starting->wait();
                    lane.starting.reset();
                }
            }
            std::erase_if(lane.ending, [&](const std::unique_ptr<ChildProcess>& studio) {
                const auto ended = studio->waitFor(0ms);
                if (ended && *ended != ProcessExit {0, false})
                    faults.push_back(lane.home.filename().string() + ": a quit ended with status "
                        + std::to_string(ended->status) + (ended->signaled ? " (signal)" : "") + ": "
                        + studio->standardError());
                return ended.has_value();
            });
        }
        std::this_thread::sleep_for(20ms);
    }
    for (Lane& lane : lanes) {
        for (auto* left : {&lane.starting}) {
            if (*left)
                (*left)->kill();
        }
        for (const auto& studio : lane.ending)
            studio->kill();
    }
    EXPECT_THAT(faults, ::testing::IsEmpty());
    EXPECT_EQ(shown, starts);
}

TEST(StudioStartLoopIntegration, ALaterStartSaysItHandedItsRequestToTheRunningStudio)
{
    XcbShareableContent content;
    const std::filesystem::path home = testing::TestHome::path();
    const auto running = startStudio(home);
    ASSERT_TRUE(testing::until([&] { return showsItsWindow(content, running->pid()); }, 20s)) << running->standardError();
    const auto later = startStudio(home);
    const auto ended = later->waitFor(20s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ProcessExit {0, false}));
    EXPECT_THAT(later->standardError(), ::testing::HasSubstr("A studio is already running; it was asked to show its window."));
    EXPECT_FALSE(running->waitFor(0ms)) << "the running studio goes on";
    running->terminate();
    EXPECT_TRUE(running->waitFor(20s));
}

} // namespace
} // namespace ostrel::studiostartloop
